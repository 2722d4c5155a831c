/* Must not compile: the holder of references is C++ only. */
#include "serialkiv/interface_ref.h"
