#pragma once

#include "Voxtide/engine/DictationActivity.h"
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakeDesktopAppearance.h"
#include "Voxtide/platform/fake/FakeMicrophoneAccess.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/settings/welcome/WelcomeView.h"
#include "tests/support/TemporaryUserDefaults.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace welcometest {

using Status = platform::MicrophoneAccess::Status;

// A fresh fake desktop and an empty private settings store for every test; the view's close
// action counts its calls.
struct WelcomeTest : testing::Test {
    platform::FakePlatform& platform = platform::FakePlatform::install();
    testsupport::TemporaryUserDefaults defaults;
    int closeCount = 0;

    ~WelcomeTest() override { DictationActivity::shared().setIsRecording(false); }

    void setPermissions(Status microphone, bool accessibility)
    {
        platform.microphoneAccess().status = microphone;
        platform.accessibilityTrust().trusted = accessibility;
    }

    // A view shown as the active window, as the welcome window holds it.
    std::unique_ptr<WelcomeView> makeView()
    {
        auto view = std::make_unique<WelcomeView>([this] { ++closeCount; });
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return view;
    }

    // Presses the primary button until step is shown.
    static void goTo(WelcomeView& view, WelcomeStepKind step)
    {
        while (view.currentStep() != step && view.primaryButton()->isEnabled()
            && view.currentStep() != WelcomeStepKind::tryIt)
            view.primaryButton()->click();
        ASSERT_EQ(view.currentStep(), step);
    }

    static void pressControlReturn(WelcomeView& view) { QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier); }
};

} // namespace welcometest
