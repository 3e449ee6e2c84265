# The test of a tool that is not installed fails, and says why.
message(FATAL_ERROR "${WHY}")
