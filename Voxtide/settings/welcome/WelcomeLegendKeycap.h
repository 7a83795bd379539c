#pragma once

#include <QString>
#include <QWidget>

class VoxtideKeycap;

// A keycap whose legend can change: the trigger key as the welcome pages show it.
class WelcomeLegendKeycap : public QWidget {
    Q_OBJECT
public:
    WelcomeLegendKeycap(const QString& legend, bool isLive, int width, int height, QWidget* parent = nullptr);

    QString legend() const { return legend_; }
    void setLegend(const QString& legend);
    bool isLive() const;
    void setLive(bool isLive);

private:
    QString legend_;
    VoxtideKeycap* keycap_ = nullptr;
};
