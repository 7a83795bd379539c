#pragma once

#include "Voxtide/models/ModelDisplayStatus.h"
#include "Voxtide/models/WhisperModelInfo.h"

#include <QWidget>
#include <cstdint>
#include <optional>

class ModelManager;
class QHBoxLayout;
class QLabel;
class QProgressBar;

// The one status line under the model menu for one model, as the model manager has it: the
// download's progress with a cancel button, the last failure with "Retry", "Ready" with the size
// and a delete button, or the space a download needs with "Download". Its buttons act on the model
// shown when the line was built. GUI thread only.
class ModelStatusPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int progressSpacing = 3;
    static constexpr int symbolTextSpacing = 5;
    // The bar's scale: progress is a fraction, the bar counts in whole steps.
    static constexpr int progressSteps = 10000;

    ModelStatusPanel(ModelManager& manager, QWidget* parent = nullptr);

    // Shows model's line as the manager has it now, with the model's measured size on disk (none
    // while unknown or not fully there). A download that only moved on updates the line in place;
    // any other change builds it anew.
    void showStatus(const WhisperModelInfo& model, std::optional<std::int64_t> diskSize);
    // Builds the line anew (the appearance changed, say).
    void rebuild();

    const std::optional<WhisperModelInfo>& model() const { return model_; }
    const std::optional<ModelDisplayStatus>& status() const { return status_; }

    // The size on disk when there is one, else the model's estimate.
    static QString sizeText(const WhisperModelInfo& model, std::optional<std::int64_t> diskSize);
    // The whole percent of a progress fraction, truncated: 0.999 gives "99%".
    static QString percentText(double progress);

signals:
    // The delete button was clicked: the owner asks the user before anything is deleted.
    void deleteRequested(const WhisperModelInfo& model);

private:
    void clear();
    void buildDownloading(const ModelDisplayStatus& status);
    void buildError(const ModelDisplayStatus& status);
    void buildReady();
    void buildNeedsDownload();
    void updateDownloading(const ModelDisplayStatus& status);
    QLabel* detailLabel(const QString& text);

    ModelManager& manager_;
    QHBoxLayout* line_;
    std::optional<WhisperModelInfo> model_;
    std::optional<ModelDisplayStatus> status_;
    std::optional<std::int64_t> diskSize_;
    // The parts of the downloading line that change in place.
    QLabel* detail_ = nullptr;
    QLabel* percent_ = nullptr;
    QProgressBar* bar_ = nullptr;
};
