#pragma once

#include "stamp.h"
