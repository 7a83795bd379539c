#pragma once

#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakeDesktopAppearance.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/settings/ModelBlock.h"
#include "Voxtide/settings/ModelStatusPanel.h"
#include "Voxtide/settings/SettingsButton.h"
#include "Voxtide/settings/SettingsView.h"
#include "Voxtide/settings/SymbolLabel.h"
#include "Voxtide/shell/NotificationCenter.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "Voxtide/toolkit/VoxtideMenuButton.h"
#include "Voxtide/toolkit/VoxtideTheme.h"
#include "tests/models/ModelTestEnvironment.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace settingstest {

// A private world for each test: a fake desktop (trust, appearance), an empty settings store and
// data folder, a model manager that downloads from a loopback server, and the view on top.
struct SettingsTest : testing::Test {
    platform::FakePlatform& platform = platform::FakePlatform::install();
    modeltests::ModelTestEnvironment environment;
    testsupport::ConsoleCapture console;
    testsupport::LoopbackHttpServer server;
    // A small file of its own stands in for the shipped model when the settings download it.
    const QByteArray shippedModel = modelBody(300'000);
    ModelManager models{ModelManager::Options{server.baseURL(), false,
        {shippedModel.size(), QCryptographicHash::hash(shippedModel, QCryptographicHash::Sha1).toHex()}}};
    std::unique_ptr<PermissionsManager> permissions;
    std::unique_ptr<SettingsView> view;
    QStringList notifications;

    SettingsTest()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, &models,
            [this](const QString& name) { notifications.append(name); });
    }

    // Bytes that pass for a model file: whisper.cpp's magic number, then filler.
    static QByteArray modelBody(qsizetype size) { return QByteArray(size, 'm').replace(0, 4, "lmgg"); }

    // Puts the shipped model beside the program, as a build that could fetch it does.
    void shipTinyModel() const { modeltests::ModelTestEnvironment::writeFile(environment.resources() / "ggml-tiny.bin", "tiny"); }

    static platform::UserDefaults& store() { return platform::UserDefaults::standard(); }

    void setAccessibility(bool trusted, bool previouslyGranted = false)
    {
        platform.accessibilityTrust().trusted = trusted;
        if (previouslyGranted)
            store().set(PermissionsManager::previouslyGrantedKey, true);
    }

    // Opens the view as the settings window does, and lets the managers publish.
    SettingsView& open()
    {
        if (!permissions)
            permissions = std::make_unique<PermissionsManager>();
        view = std::make_unique<SettingsView>(models, *permissions);
        view->adjustSize();
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }

    ModelStatusPanel& panel() const { return *view->modelBlock()->panel(); }
    VoxtideMenuButton& modelMenu() const { return *view->modelBlock()->menu(); }

    const WhisperModelInfo& model(const char* name) const { return modeltests::modelNamed(models, name); }
    std::filesystem::path modelFile(const char* filenameBase) const
    {
        return environment.modelsFolder() / (std::string(filenameBase) + ".bin");
    }

    // The visible button of root with that title (or, for a symbol-only button, that tooltip).
    static SettingsButton* button(const QWidget& root, const QString& titleOrTooltip)
    {
        for (SettingsButton* candidate : root.findChildren<SettingsButton*>())
            if (candidate->isVisibleTo(&root) && (candidate->text() == titleOrTooltip || candidate->toolTip() == titleOrTooltip))
                return candidate;
        return nullptr;
    }

    // The visible texts of the panel's line, in order, once a new line has been shown.
    QStringList panelTexts() const
    {
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QWidget* child : panel().findChildren<QWidget*>()) {
            if (!child->isVisibleTo(&panel()))
                continue;
            if (const auto* label = qobject_cast<const QLabel*>(child); label != nullptr && !label->text().isEmpty())
                texts.append(label->text());
            if (const auto* symbol = qobject_cast<const SymbolLabel*>(child))
                texts.append(symbol->text());
            if (const auto* push = qobject_cast<const SettingsButton*>(child); push != nullptr && !push->text().isEmpty())
                texts.append(push->text());
        }
        return texts;
    }

    static void click(SettingsButton* target)
    {
        ASSERT_NE(target, nullptr);
        // On the title, which always takes the click; a button without one, on its middle.
        const QRect title = target->titleRect();
        QTest::mouseClick(target, Qt::LeftButton, {}, title.isEmpty() ? target->rect().center() : title.center());
        // A line built by the click shows on the next turn of the loop.
        QCoreApplication::processEvents();
    }

    // Opens menu and chooses the item at index.
    static void choose(VoxtideMenuButton& menu, qsizetype index)
    {
        QTest::mousePress(&menu, Qt::LeftButton, {}, menu.pillRect().center());
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions().at(index)).center());
        QCoreApplication::processEvents();
    }

    bool waitForPanel(ModelDisplayStatus::Case kind) const
    {
        return testsupport::runEventLoopUntil([&] { return panel().status() && panel().status()->kind() == kind; });
    }

    static void savePicture(const QImage& image, const QString& name)
    {
        const QDir folder(QStringLiteral(VOXTIDE_SETTINGS_PICTURES_DIR));
        folder.mkpath(QStringLiteral("."));
        ASSERT_TRUE(image.save(folder.filePath(name + QStringLiteral(".png")))) << name.toStdString();
    }
};

} // namespace settingstest
