# The referenced file goes missing.
mv street.max street.keep
