# Without the timing lines no capture time is printed.
! grep -q "BipCollect Time" 05_reopen_changed.out
