# The save with the timing lines on printed the capture's time.
grep -q "BipCollect Time: " 02_shot.out
