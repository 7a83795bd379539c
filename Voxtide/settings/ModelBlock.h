#pragma once

#include "Voxtide/models/WhisperModelInfo.h"

#include <QMap>
#include <QWidget>
#include <cstdint>
#include <optional>

class ModelManager;
class ModelStatusPanel;
class VoxtideMenuButton;
class VoxtideRow;

// The end of the Audio card: the "Whisper model" row with the menu of the catalogue, and under it
// the status line of the selected model. It follows the model manager's published tables and the
// stored selection live: every change of either renders it again. Sizes on disk are measured on
// the manager's worker and shown once known; until then a model shows its estimate. GUI thread only.
class ModelBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr auto selectedModelNameKey = "selectedModelName";
    static constexpr int panelSideInset = 16;
    // The panel moves up towards the row by this much.
    static constexpr int panelRaise = 2;
    static constexpr int panelBottomInset = 12;

    explicit ModelBlock(ModelManager& manager, QWidget* parent = nullptr);

    // The stored selection ("tiny" when none is stored).
    QString selectedModelName() const;
    // The catalogue entry of the selection, else the catalogue's first entry.
    const WhisperModelInfo& selectedModel() const;

    VoxtideMenuButton* menu() const { return menu_; }
    ModelStatusPanel* panel() const { return panel_; }

    // Reads the manager and the store again and shows what they hold now.
    void refresh();
    // The size text of model as last measured: its size on disk, else its estimate.
    QString sizeText(const WhisperModelInfo& model) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void deleteRequested(const WhisperModelInfo& model);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectModel(const QString& name);
    // Measures every model's size on disk again; each result that differs renders the block again.
    void measureSizes();
    // Measures again when a model's files may have come or gone: its availability, a running
    // download or a recorded failure changed. Progress alone changes no size.
    void measureSizesIfFilesChanged();
    void placeChildren();

    ModelManager& manager_;
    VoxtideMenuButton* menu_;
    VoxtideRow* row_;
    ModelStatusPanel* panel_;
    QMap<QString, std::optional<std::int64_t>> diskSizes_; // by model name, as last measured
    QStringList filesState_; // what measureSizesIfFilesChanged() saw last
    // Results of an earlier round of measurements that arrive late are dropped.
    quint64 measureRound_ = 0;
};
