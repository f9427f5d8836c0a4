#include <gtest/gtest.h>

#include "copy/Paths.h"
