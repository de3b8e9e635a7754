// The gear movie: a dark screen between the two output boxes that shows the
// chosen colour's gears, standing still after a choice and turning while an
// experiment runs.
//
// The movie files carry the colour's name and the ".swf" ending for
// compatibility with the machine's file names, but their content is an
// animated picture; the format is recognised from the bytes, not the name.
#pragma once

#include "model/ports.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

class QImageReader;

namespace rz47 {

class GearMovie : public QWidget, public MoviePlayer {
    Q_OBJECT
public:
    // `folder` is where every movie is looked up.
    explicit GearMovie(QString folder, QWidget* parent = nullptr);

    // A bare file name such as "blu.swf". An empty name, a name with a path
    // in it, or a file that is missing, unreadable or whose frames would
    // decode to more than kMaxMovieBytes leaves an empty screen.
    // A movie that loads starts playing at once; callers that want it still
    // follow with gotoFrame(1) and stop().
    void load(const std::string& fileName) override;
    // 1-based; frame 1 shows the gears at rest. Out-of-range frames are
    // clamped; on an empty player nothing happens.
    void gotoFrame(int frame) override;
    void stop() override;
    // Runs on from the frame shown, starting over after the last one. Play
    // while running changes nothing; play on an empty player is harmless.
    void play() override;

    bool hasMovie() const;
    int frameCount() const;
    int currentFrame() const;  // 1-based; 0 when empty
    bool isPlaying() const;

    QSize sizeHint() const override;

signals:
    // A new frame is on screen (for tests and the window's own needs).
    void frameShown(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void clear();
    void readFrames(QImageReader& reader);
    void advance();
    void scheduleNext();

    QString m_folder;
    std::vector<QImage> m_frames;
    std::vector<int> m_delays;  // ms each frame stays on screen
    int m_index = 0;  // 0-based index into m_frames
    bool m_playing = false;
    QTimer m_timer;
};

}  // namespace rz47
