cksum street.max >street.sum
