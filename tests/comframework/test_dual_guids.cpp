// The GUIDs of the test type library, defined once.
#include <initguid.h>

#include "test_dual.h"
