/*
 * Starts and stops the exercise modes. Every mode button first calls SetcmdStop, which ends
 * whatever is running, restores that mode's face and highlight, and reports whether the new mode
 * should start; pressing the running mode's button again only stops it. A starting mode moves
 * rsSelUnitContent to the first or the selected sentence and puts its text in TargetText for
 * judging. It then queues the sentence's recording, or starts a stream without speech. From there,
 * playback's start-of-stream event and the sequencer carry the mode on. CurMode holds the running
 * mode, and StreamMode is cleared on every stop.
 */
#include "exercise/ExerModes.h"

#include "core/ImageButtons.h"
#include "core/Program.h"
#include "exercise/ExerFeedback.h"
#include "exercise/ExerGrids.h"
#include "exercise/ExerPlayback.h"
#include "exercise/ExerSequencer.h"
#include "exercise/frmExer.h"
#include "ui/IMessageBox.h"
#include "widgets/FlexGrid.h"
#include "widgets/PopupButton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

namespace {

// The face a mode button shows while its mode runs.
const QString kStopFace = QStringLiteral("stop");
// The dialog button's caption also serves as its state: cmddialog_Press compares the caption with
// these two texts.
const QString kDialogIdle = QStringLiteral("对 话");
const QString kDialogRunning = QStringLiteral("停 止");

} // namespace

ExerModes::ExerModes(frmExer& window, Program& program) : m_w(window), m_program(program) {}

// The face of a mode's button when idle. Dialog and None give an empty name, just as they give no
// ModeButton.
QString ExerModes::IdleFace(std::int16_t mode) {
    switch (static_cast<Mode>(mode)) {
    case Mode::ReadAll:
        return QStringLiteral("readall-1");
    case Mode::ReadOne:
        return QStringLiteral("read-1");
    case Mode::FollowAll:
        return QStringLiteral("follow-1");
    case Mode::FollowOne:
        return QStringLiteral("followone-1");
    case Mode::MonologAll:
        return QStringLiteral("record-1");
    case Mode::SceneAll:
        return QStringLiteral("0-1-qingjing");
    case Mode::SceneOne:
        return QStringLiteral("1-1-qingjing");
    case Mode::MonologOne:
        return QStringLiteral("recordone-1");
    case Mode::Dialog: // a popup button: its face is Image3
    case Mode::None:
        break;
    }
    return {};
}

// Dialog and None have no image button and give nullptr.
ImageButton* ExerModes::ModeButton(std::int16_t mode) const {
    switch (static_cast<Mode>(mode)) {
    case Mode::ReadAll:
        return m_w.CmdReadAll;
    case Mode::ReadOne:
        return m_w.CmdRead;
    case Mode::FollowAll:
        return m_w.CmdFollow;
    case Mode::FollowOne:
        return m_w.CmdFollowOne;
    case Mode::MonologAll:
        return m_w.cmdrecord;
    case Mode::SceneAll:
        return m_w.QingJing[0];
    case Mode::SceneOne:
        return m_w.QingJing[1];
    case Mode::MonologOne:
        return m_w.cmdrecordone;
    case Mode::Dialog: // a popup button
    case Mode::None:
        break;
    }
    return nullptr;
}

void ExerModes::SetReadingButtonsEnabled(bool enabled) {
    for (ImageButton* button : {m_w.CmdFollow, m_w.CmdFollowOne, m_w.CmdRead, m_w.CmdReadAll})
        frmExer::SetEnabled(button, enabled);
}

bool ExerModes::SetcmdStop(std::int16_t ABeforeID, std::int16_t ACurID) {
    // A feedback still playing belongs to the run being stopped: nothing of
    // that run goes on after it.
    m_w.feedback().Stop();
    m_w.StreamMode = 0;
    m_w.Label1->setText(QStringLiteral(" Welcome!"));
    const auto before = static_cast<Mode>(ABeforeID);
    if (before != Mode::None) {
        ExerGrids& grids = m_w.grids();
        // The current position is read before speech is stopped and used below to clear that
        // sentence's highlight.
        const int p = m_program.MyDataEm.rsSelUnitContent.AbsolutePosition();
        m_w.playback().StopSpeech();
        if (before == Mode::Dialog) {
            m_w.cmddialog->SetCaption(kDialogIdle);
            m_w.cmddialog->SetPicture(m_w.Image3->pixmap());
        } else {
            m_w.SetFace(ModeButton(ABeforeID), IdleFace(ABeforeID));
        }
        // Dialog and the whole monologue also clear the computer's line row, CompRow.
        if (before == Mode::Dialog || before == Mode::MonologAll)
            grids.ClearRow(m_w.CompRow);
        // For reading all, row p is cleared only when it lies in 1..DlgCount-1; otherwise the last
        // row is. With DlgCount 10 and p 0, row 10 is cleared.
        if (before == Mode::ReadAll)
            grids.ClearRow(p >= 1 && p < m_w.DlgCount ? p : m_w.DlgCount);
        else
            grids.ClearRow(p);
        // Reading modes do not listen; every other mode has its grammar switched off.
        if (before != Mode::ReadAll && before != Mode::ReadOne)
            m_w.sequencer().GrammarOff();
        if (before == Mode::Dialog) {
            m_w.Frame2->setEnabled(true);
            SetReadingButtonsEnabled(true);
        }
        if (before == Mode::MonologAll)
            m_w.Frame2->setEnabled(true);
    }
    // The same non-zero mode twice is a toggle off: CurMode becomes 0 and false tells the caller
    // not to start. From idle (ABeforeID 0) the new mode always starts.
    if (ABeforeID != 0 && ABeforeID == ACurID) {
        m_w.CurMode = 0;
        return false;
    }
    m_w.CurMode = ACurID;
    return true;
}

void ExerModes::StopForLostSound(const QString& message) {
    // When no mode runs, nothing is stopped and no message is shown.
    if (m_w.CurMode == 0)
        return;
    // Stopped before the box is up: events still on their way while it is
    // open find no mode to go on with.
    SetcmdStop(m_w.CurMode, 0);
    m_program.platform.messages->show({message, QStringLiteral("错误"), platform::MsgButtons::Ok},
                                      &m_w);
}

void ExerModes::Finish(std::int16_t mode) {
    m_w.SetFace(ModeButton(mode), IdleFace(mode));
    m_w.CurMode = 0;
    m_w.StreamMode = 0;
}

// Restores the dialog controls the way SetcmdStop does for Dialog, without stopping speech, and
// clears the highlight on the last row, DlgCount.
void ExerModes::EndDialog() {
    m_w.Label1->setText(QStringLiteral(" Welcome!"));
    m_w.cmddialog->SetCaption(kDialogIdle);
    SetReadingButtonsEnabled(true);
    m_w.cmddialog->SetPicture(m_w.Image3->pixmap());
    m_w.CurMode = 0;
    m_w.StreamMode = 0;
    m_w.Frame2->setEnabled(true);
    m_w.grids().ClearRow(m_w.DlgCount);
}

// withComputerLine also resets CompRow to 0. Playback's start event reads CompRow 0 as "no
// computer line" and hands straight on to the sequencer's end event.
void ExerModes::ResetAttempts(bool withComputerLine) {
    m_w.TryCount = 0;
    m_w.SentenceDone = false;
    if (withComputerLine) {
        m_w.CompLineLit = false;
        m_w.CompRow = 0;
    }
}

void ExerModes::MoveToSelected() {
    // The selected grid row number is used directly as the recordset's absolute position.
    m_program.MyDataEm.rsSelUnitContent.SetAbsolutePosition(m_w.grids().SelectedRow());
}

void ExerModes::MoveToFirst() {
    m_program.MyDataEm.rsSelUnitContent.MoveFirst();
}

void ExerModes::TakeCurrent() {
    // EDlgSB holds the sentence text that recognition results are compared with.
    m_w.TargetText = m_program.MyDataEm.rsSelUnitContent.Field(QStringLiteral("EDlgSB")).toString();
}

void ExerModes::PlayCurrent() {
    // A local copy is passed, because PlayVoice rewrites its argument into the file's base name.
    QString id = m_program.MyDataEm.rsSelUnitContent.Field(QStringLiteral("DlgID")).toString();
    m_w.playback().PlayVoice(id);
}

// Pending events are processed before and after the stop, so earlier events are handled before the
// mode changes and the face is set.
void ExerModes::readoneSub() {
    QCoreApplication::processEvents();
    if (!SetcmdStop(m_w.CurMode, static_cast<std::int16_t>(Mode::ReadOne)))
        return;
    QCoreApplication::processEvents();
    m_w.SetFace(m_w.CmdRead, kStopFace);
    MoveToSelected();
    PlayCurrent();
}

void ExerModes::CmdRead_Click() {
    readoneSub();
}

void ExerModes::CmdReadAll_Click() {
    if (!SetcmdStop(m_w.CurMode, static_cast<std::int16_t>(Mode::ReadAll)))
        return;
    m_w.SetFace(m_w.CmdReadAll, kStopFace);
    // The sentences are taken before any is queued: a refused recording's
    // message lets the first stream start, which moves the sentence list to
    // its row, and a queue walking the list would start over from there.
    platform::db::Recordset& rs = m_program.MyDataEm.rsSelUnitContent;
    // Collects every sentence id first; the loop leaves the recordset at its end.
    QStringList ids;
    rs.MoveFirst();
    while (!rs.IsEOF()) {
        ids << rs.Field(QStringLiteral("DlgID")).toString();
        rs.MoveNext();
    }
    ExerPlayback& playback = m_w.playback();
    playback.StartReadAll();
    qsizetype refused = 0;
    // Each pass first checks the mode, because a refusal's message box lets events run, and the
    // learner may stop the mode meanwhile.
    for (int row = 1; row <= ids.size(); ++row) {
        if (m_w.CurMode != static_cast<std::int16_t>(Mode::ReadAll))
            return; // stopped while a message was up
        m_w.grids().SetTopRows(1);
        // Only queued rows are recorded, so stream k maps to the k-th queued row. With rows 1 to 3
        // and row 2 refused, streams 1 and 2 map to rows 1 and 3.
        if (playback.PlayVoice(ids[row - 1]))
            playback.QueuedForReadAll(row);
        else
            ++refused;
    }
    // This also holds for a unit with no sentences, where 0 equals 0.
    if (refused == ids.size()) {
        // Nothing to hear: the mode ends at once.
        m_w.Label1->setText(QStringLiteral(" Welcome!"));
        Finish(static_cast<std::int16_t>(Mode::ReadAll));
    }
}

void ExerModes::CmdFollow_Click() {
    if (!m_w.CanListen())
        return;
    if (!SetcmdStop(m_w.CurMode, static_cast<std::int16_t>(Mode::FollowAll)))
        return;
    m_w.SetFace(m_w.CmdFollow, kStopFace);
    ResetAttempts(false);
    MoveToFirst();
    TakeCurrent();
    m_w.grids().SetTopRows(1);
    PlayCurrent();
}

void ExerModes::CmdFollowOne_Click() {
    if (!m_w.CanListen())
        return;
    if (!SetcmdStop(m_w.CurMode, static_cast<std::int16_t>(Mode::FollowOne)))
        return;
    m_w.SetFace(m_w.CmdFollowOne, kStopFace);
    ResetAttempts(false);
    MoveToSelected();
    TakeCurrent();
    PlayCurrent();
}

void ExerModes::QingJing_Click(int Index) {
    if (Index != 0 && Index != 1)
        return;
    if (!m_w.CanListen())
        return;
    const auto mode = static_cast<std::int16_t>(Index == 0 ? Mode::SceneAll : Mode::SceneOne);
    if (!SetcmdStop(m_w.CurMode, mode))
        return;
    m_w.SetFace(m_w.QingJing[Index], kStopFace);
    ResetAttempts(false);
    if (Index == 0) {
        MoveToFirst();
        TakeCurrent();
        m_w.grids().SetTopRows(1);
    } else {
        MoveToSelected();
        TakeCurrent();
    }
    PlayCurrent();
}

void ExerModes::cmdrecordone_Click() {
    if (!m_w.CanListen())
        return;
    if (!SetcmdStop(m_w.CurMode, static_cast<std::int16_t>(Mode::MonologOne)))
        return;
    m_w.SetFace(m_w.cmdrecordone, kStopFace);
    ResetAttempts(false);
    MoveToSelected();
    TakeCurrent();
    m_w.playback().priVoice_StartStream(0, 0);
}

void ExerModes::cmdrecord_Click() {
    if (!m_w.CanListen())
        return;
    // monolog, which keeps ReadOne from showing " Reading", is set before the stop check, so it is
    // set even when this press only stops a running mode.
    m_w.monolog = true;
    if (!SetcmdStop(m_w.CurMode, static_cast<std::int16_t>(Mode::MonologAll)))
        return;
    // Role choice is locked while the monologue runs; SetcmdStop and EndDialog enable the frame
    // again.
    m_w.Frame2->setEnabled(false);
    m_w.SetFace(m_w.cmdrecord, kStopFace);
    ResetAttempts(true);
    MoveToFirst();
    // A stream 0 with no speech: CompRow is 0, so the start event passes straight on to the
    // sequencer.
    m_w.playback().priVoice_StartStream(0, 0);
}

void ExerModes::cmddialog_Press() {
    platform::PopupButton* dialog = m_w.cmddialog;
    // Without listening, the button only gets style 0 and nothing else changes.
    if (!m_w.CanListen()) {
        dialog->SetStyle(0);
        return;
    }
    dialog->SetStyle(4);
    // The caption before the press decides whether the reading buttons are locked (starting) or
    // freed (stopping).
    if (dialog->Caption() == kDialogIdle)
        SetReadingButtonsEnabled(false);
    else if (dialog->Caption() == kDialogRunning)
        SetReadingButtonsEnabled(true);
    // A first role captioned "Follow" makes the dialog button run follow-all instead of a dialog.
    if (m_w.chkobj[0]->Caption() == QLatin1String("Follow")) {
        dialog->SetCaption(kDialogRunning);
        CmdFollow_Click();
        return;
    }
    if (SetcmdStop(m_w.CurMode, static_cast<std::int16_t>(Mode::Dialog))) {
        m_w.Frame2->setEnabled(false);
        dialog->SetCaption(kDialogRunning);
        dialog->SetPicture(m_w.Image2->pixmap());
        ResetAttempts(true);
        MoveToFirst();
        m_w.playback().priVoice_StartStream(0, 0);
    } else {
        dialog->SetPicture(m_w.Image3->pixmap());
        m_w.Frame2->setEnabled(true);
    }
}

void ExerModes::CmdLang2_Click(int Index) {
    // When Engli is true, CGrid is hidden and EGrid shown; the flag then flips, and onoff keeps
    // its value from before the flip. The newly shown grid takes over the top row and selected
    // row, in column 2.
    platform::FlexGrid* from = m_w.Engli ? m_w.CGrid : m_w.EGrid;
    platform::FlexGrid* to = m_w.Engli ? m_w.EGrid : m_w.CGrid;
    m_w.onoff = m_w.Engli;
    from->setVisible(false);
    to->setVisible(true);
    m_w.SetFace(m_w.CmdLang2[Index],
                m_w.Engli ? QStringLiteral("0-2-lang") : QStringLiteral("1-2-lang"));
    to->SetTopRow(from->TopRow());
    to->SetRow(from->RowSel());
    to->SetCol(2);
    m_w.Engli = !m_w.Engli;
}
