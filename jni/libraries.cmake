# The registry of libraries: one line each, the library's folder under jni/
# and then every other part of the tree that holds a folder of the same name
# for it. Each part adds exactly the folders named here; a folder named here
# that is missing, or one a part holds that is not named here, stops the
# configure.
#   testing  drivers that tests, fuzzing, soak, bench and demo programs share
#   tests    CTest tests         fuzz   libFuzzer harnesses
#   bench    benchmark programs  demos  demo programs that are not Java
#   soak     soak programs
lullwatch_library(gsmbridge     testing tests fuzz bench soak)
lullwatch_library(volumebridge  testing tests soak)
lullwatch_library(framepainter  testing tests fuzz bench demos soak)
lullwatch_library(libframelayer tests fuzz)
lullwatch_library(standbyprobe  tests)
