# The project moves as a whole: every full path the shot holds is gone.
mv proj moved
