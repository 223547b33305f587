# The folder moves as a whole: the files the shot's load found are no longer where they were.
mv proj moved
