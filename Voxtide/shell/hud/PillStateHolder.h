#pragma once

#include <QObject>
#include <QString>

// What the heads-up pill shows: its mode and the live microphone level.
//
// Threads: GUI thread only. Every write emits its signal, also when the value is unchanged.
class PillStateHolder : public QObject {
    Q_OBJECT
public:
    // One of four modes; only an error carries a payload, its message.
    class Mode {
    public:
        enum class Kind { error, listening, transcribing, pasted };

        static Mode error(QString message) { return Mode(Kind::error, std::move(message)); }
        static Mode listening() { return Mode(Kind::listening); }
        static Mode transcribing() { return Mode(Kind::transcribing); }
        static Mode pasted() { return Mode(Kind::pasted); }

        Kind kind() const { return kind_; }
        // The error's message; empty in every other mode.
        const QString& message() const { return message_; }

        bool operator==(const Mode&) const = default;

    private:
        explicit Mode(Kind kind, QString message = {})
            : kind_(kind)
            , message_(std::move(message))
        {
        }

        Kind kind_;
        QString message_;
    };

    using QObject::QObject;

    const Mode& mode() const { return mode_; }
    void setMode(Mode mode);
    // The last buffer's level, 0 to 1.
    double audioLevel() const { return audioLevel_; }
    void setAudioLevel(double audioLevel);

signals:
    void modeChanged();
    void audioLevelChanged();

private:
    Mode mode_ = Mode::listening();
    double audioLevel_ = 0;
};
