/*
 * Adds the Qt environment during static initialisation; gtest owns it.
 */
#include "test_app.h"

static ::testing::Environment* const qtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
