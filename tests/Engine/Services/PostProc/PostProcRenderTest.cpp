#include "Engine/Services/PostProc/PostProc.h"
#include <gtest/gtest.h>
