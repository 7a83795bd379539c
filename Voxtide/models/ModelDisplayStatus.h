#pragma once

#include <QString>
#include <optional>

// What the settings view shows for one model. Equal when the case and its payloads are equal.
class ModelDisplayStatus {
public:
    enum class Case { downloading, error, ready, needsDownload };

    // progress is a fraction from 0 to 1, absent while nothing can be measured.
    static ModelDisplayStatus downloading(std::optional<double> progress, QString detail);
    static ModelDisplayStatus error(QString text);
    static ModelDisplayStatus ready();
    static ModelDisplayStatus needsDownload();

    Case kind() const { return kind_; }
    std::optional<double> progress() const { return progress_; }
    const QString& detail() const { return detail_; }
    const QString& errorText() const { return errorText_; }

    bool operator==(const ModelDisplayStatus&) const = default;

private:
    explicit ModelDisplayStatus(Case kind)
        : kind_(kind)
    {
    }

    Case kind_;
    std::optional<double> progress_;
    QString detail_;
    QString errorText_;
};
