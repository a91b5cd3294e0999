#include "fio_fixture.h"
