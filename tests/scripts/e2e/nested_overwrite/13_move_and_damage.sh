# The folder moves as a whole; the middle file is then damaged.
mv moving moved
printf 'not a scene' >moved/mid3.max
