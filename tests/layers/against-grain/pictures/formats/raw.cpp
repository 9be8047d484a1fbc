#include "stamp.h"
#include "reader.h"
