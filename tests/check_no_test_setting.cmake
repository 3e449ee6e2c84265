# Fails when the shipped module MODULE names a test-only setting: shipped
# binaries read no environment variable of the tests ("TAMSEL_...").
file(STRINGS "${MODULE}" found REGEX "TAMSEL_[A-Z_]+")
if(found)
  message(FATAL_ERROR "${MODULE} names a test-only setting: ${found}")
endif()
