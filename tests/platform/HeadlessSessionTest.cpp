#include <QGuiApplication>
#include <QMediaDevices>
#include <QAudioDevice>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// The desktop that tests run in: the X server Qt talks to and the virtual microphone as the default input.
TEST(HeadlessSession, OffersAnXDisplayAndTheVirtualMicrophone)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    EXPECT_FALSE(input.isNull());
    EXPECT_EQ(input.id().toStdString(), "virtual_mic");
}
