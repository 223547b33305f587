# The project's folders: a library, the shots, and a folder reached by a second name ("alias"
# is a link to "real").
mkdir -p lib scenes real
ln -s real alias
