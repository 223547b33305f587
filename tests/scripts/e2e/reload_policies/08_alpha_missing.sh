# The reference that reloads always loses its file.
mv alpha.max alpha.keep
