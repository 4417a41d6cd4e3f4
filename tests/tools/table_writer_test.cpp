#include <gtest/gtest.h>

#include "tablewriter/table_writer.h"
