#include "TeamTest.h"
