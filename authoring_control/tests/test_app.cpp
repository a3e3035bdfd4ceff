/*
 * Gives the widget tests their QApplication before the first test runs and deletes it after the
 * last, through a GoogleTest global environment registered during static initialisation.
 */
#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for the whole test executable (gtest_main owns main()).
class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps referring to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "morvecast_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

static ::testing::Environment* const qtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
