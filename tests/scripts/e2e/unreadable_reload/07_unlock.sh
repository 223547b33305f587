chmod 644 street.max
