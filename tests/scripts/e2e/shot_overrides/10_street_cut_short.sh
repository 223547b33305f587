# The referenced file is cut short.
cp street.max street.keep
head -c 100 street.keep >street.max
