# The file comes back.
mv street.keep street.max
