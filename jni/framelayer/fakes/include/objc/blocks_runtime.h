// GNUstep's headers ask for this under clang; Debian's blocks runtime is <Block.h>.
#include <Block.h>
