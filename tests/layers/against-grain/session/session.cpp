#include "photos.h"
#include "reader.h"
#include "window.h"
#include "files/stamp.h"
