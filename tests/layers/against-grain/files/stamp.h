#pragma once

#include "photos.h"
