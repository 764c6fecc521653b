#include "workbench/engine/steps_report.h"

#include <gtest/gtest.h>

TEST(StepsReport, Placeholder) {}
