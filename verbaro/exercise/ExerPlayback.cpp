/*
 * Plays sentence recordings on the window's voice and handles the voice's start-of-stream and
 * failure events. PlayVoice turns a sentence id into a file path and queues it asynchronously.
 * When each stream starts, priVoice_StartStream uses the mode the stream began in to pick the row,
 * scrolls it into view and highlights it. For reading all, m_readAllRows maps stream numbers to
 * rows. In dialog and monologue modes, a stream with no computer line passes straight to the
 * sequencer's end handler.
 */
#include "exercise/ExerPlayback.h"

#include "PlatformError.h"
#include "core/Program.h"
#include "exercise/ExerGrids.h"
#include "exercise/ExerModes.h"
#include "exercise/ExerSequencer.h"
#include "exercise/frmExer.h"
#include "paths/IPathLookup.h"
#include "speech/IVoice.h"
#include "ui/IMessageBox.h"

#include <QLabel>
#include <algorithm>

using platform::IVoice;

ExerPlayback::ExerPlayback(frmExer& window, Program& program) : m_w(window), m_program(program) {}

QString ExerPlayback::RecordingName(const QString& id, const QString& readSpeed, bool scenario) {
    // The speed digit replaces everything after the id's 11th character; an id shorter than 11
    // characters is kept whole and gets the digit added.
    return scenario ? id : id.left(11) + readSpeed;
}

int ExerPlayback::ReadAllRow(int k) const {
    // A k outside 1..queued count falls back to k itself.
    if (k >= 1 && k <= static_cast<int>(m_readAllRows.size()))
        return m_readAllRows[static_cast<std::size_t>(k - 1)];
    return k;
}

bool ExerPlayback::IsLastOfReadAll(int k, int sentences) const {
    // With no queue list recorded, stream k is compared with the sentence count instead.
    return m_readAllRows.empty() ? k >= sentences : k >= static_cast<int>(m_readAllRows.size());
}

bool ExerPlayback::PlayVoice(QString& AID) {
    const GlobalVars& g = m_program.vars;
    const auto mode = static_cast<Mode>(m_w.CurMode);
    // AID is rewritten before the attempt, so the caller sees the base name even when the voice
    // refuses.
    AID = RecordingName(AID, g.ReadSpeed, mode == Mode::SceneAll || mode == Mode::SceneOne);
    const QString path = g.AppPath + "lst/" + g.CurUnitID + "/" + AID + ".wav";
    try {
        // Async with a file name: the call returns at once and the start event arrives later. A
        // throw from the voice becomes a message box and false.
        m_w.priVoice->Speak(m_program.platform.paths->resolve(path),
                            IVoice::SVSFlagsAsync | IVoice::SVSFIsFilename);
        return true;
    } catch (const std::exception&) {
        m_program.platform.messages->show({QStringLiteral("无法播放当前的声音流！"),
                                           QStringLiteral("错误"), platform::MsgButtons::Ok},
                                          &m_w);
        return false;
    }
}

// The learner is told what to check, not the server's words.
void ExerPlayback::priVoice_StreamFailed(std::int32_t /*StreamNumber*/, const QString& /*why*/) {
    m_w.modes().StopForLostSound(QStringLiteral("声音播放中断，练习已停止。请检查扬声器后重试！"));
}

void ExerPlayback::StopSpeech() {
    // Speaking empty text with the purge flag drops the current and queued recordings; nothing is
    // done unless the voice is speaking.
    if (m_w.priVoice && m_w.priVoice->Status().RunningState == IVoice::SRSEIsSpeaking)
        m_w.priVoice->Speak(QString(), IVoice::SVSFPurgeBeforeSpeak);
}

// " Reading", the row scrolled into view and coloured as being played.
void ExerPlayback::ShowReading(int row, int visibilityRow) {
    ExerGrids& grids = m_w.grids();
    if (!grids.RowIsVisible(visibilityRow))
        grids.SetTopRows(row);
    grids.Highlight(row, ReadingColour);
}

void ExerPlayback::priVoice_StartStream(std::int32_t StreamNumber, const QVariant& StreamPosition) {
    Q_UNUSED(StreamPosition);
    // StreamMode records the mode this stream began in, for the end event.
    m_w.StreamMode = m_w.CurMode;
    const int n = m_w.DlgCount;
    const int p = m_program.MyDataEm.rsSelUnitContent.AbsolutePosition();
    const QString reading = QStringLiteral(" Reading");
    switch (static_cast<Mode>(m_w.StreamMode)) {
    case Mode::ReadAll:
        m_w.Label1->setText(reading);
        // Stream numbers outside 1..DlgCount only set the label.
        if (StreamNumber < 1 || StreamNumber > n)
            return;
        {
            const int row = ReadAllRow(StreamNumber);
            // The recordset follows the stream, so a later stop clears this row's highlight.
            m_program.MyDataEm.rsSelUnitContent.SetAbsolutePosition(row);
            // The next row must be visible, capped at the last; row 10 of 10 checks row 10 itself.
            ShowReading(row, std::min(row + 1, n));
        }
        break;
    case Mode::ReadOne:
        if (!m_w.monolog)
            m_w.Label1->setText(reading);
        ShowReading(p, std::min(p + 1, n));
        break;
    case Mode::FollowAll:
    case Mode::SceneAll:
        m_w.Label1->setText(reading);
        ShowReading(p, std::min(p + 1, n));
        break;
    case Mode::FollowOne:
    case Mode::SceneOne:
        m_w.Label1->setText(reading);
        ShowReading(p, std::min(p, n));
        break;
    case Mode::Dialog:
    case Mode::MonologAll:
        // CompRow 0 means there is no computer line to play, so the step passes straight to the
        // sequencer's end handler.
        if (m_w.CompRow == 0) {
            m_w.sequencer().priVoice_EndStream(0, 0);
            return;
        }
        m_w.Label1->setText(reading);
        // Dialog and monologue require the row two below the computer's line to be visible.
        ShowReading(m_w.CompRow, std::min(m_w.CompRow + 2, n));
        break;
    case Mode::MonologOne:
        ShowReading(p, std::min(p, n));
        // A single monologue sentence has no speech, so its end step follows at once.
        m_w.sequencer().priVoice_EndStream(0, 0);
        break;
    case Mode::None:
        break;
    }
}
