#pragma once

#include <QString>
#include <QWidget>

class VoxtideKeycap;

// The trigger key as the welcome pages show it: a large keycap whose legend can change.
class WelcomeLegendKeycap : public QWidget {
    Q_OBJECT
public:
    static constexpr int keycapWidth = 96;
    static constexpr int keycapHeight = 72;

    WelcomeLegendKeycap(const QString& legend, bool isLive, QWidget* parent = nullptr);

    QString legend() const { return legend_; }
    void setLegend(const QString& legend);
    bool isLive() const;
    void setLive(bool isLive);

private:
    QString legend_;
    VoxtideKeycap* keycap_ = nullptr;
};
