/*
 * Moves the lesson on each time the speaking voice finishes a stream, according to the exercise
 * mode the window is in. priVoice_EndStream picks one handler per mode from StreamMode. Each
 * handler reads the current sentence from rsSelUnitContent's position, lights or clears grid rows,
 * and turns the grammar's rule 0 on for the learner's turn or off otherwise. It then plays the
 * next line or finishes the mode. SentenceDone chooses between another turn and going on, and
 * AttemptsOver clears it. In dialogues CompRow and CompLineLit track the lit computer line, so it
 * can be cleared when the next line starts.
 */
#include "exercise/ExerSequencer.h"

#include "core/Program.h"
#include "exercise/ExerGrids.h"
#include "exercise/ExerModel.h"
#include "exercise/ExerModes.h"
#include "exercise/ExerPlayback.h"
#include "exercise/frmExer.h"
#include "speech/ISpeechGrammar.h"

#include <QLabel>
#include <algorithm>

using platform::ISpeechGrammar;

namespace {

const QString kPleaseSay = QStringLiteral("Please Say");
const QString kWelcome = QStringLiteral(" Welcome!");

// The learner's attempts on a sentence are over: stop listening and start
// the next sentence's count afresh.
void AttemptsOver(ExerSequencer& sequencer, frmExer& w) {
    // With rule 0 inactive the grammar accepts nothing until Listen turns it on again for the next
    // learner's line.
    sequencer.GrammarOff();
    w.SentenceDone = false;
}

} // namespace

ExerSequencer::ExerSequencer(frmExer& window, Program& program) : m_w(window), m_program(program) {}

void ExerSequencer::Listen() {
    // This and GrammarOff do nothing while RecoGrammar is null.
    if (ISpeechGrammar* grammar = m_program.vars.RecoGrammar)
        grammar->CmdSetRuleIdState(0, ISpeechGrammar::SGDSActive);
}

void ExerSequencer::GrammarOff() {
    if (ISpeechGrammar* grammar = m_program.vars.RecoGrammar)
        grammar->CmdSetRuleIdState(0, ISpeechGrammar::SGDSInactive);
}

int ExerSequencer::Position() const {
    // The recordset's position doubles as the grid row: the handlers light and clear that row
    // directly and compare it with DlgCount, the last row.
    return m_program.MyDataEm.rsSelUnitContent.AbsolutePosition();
}

void ExerSequencer::MoveNext() {
    m_program.MyDataEm.rsSelUnitContent.MoveNext();
}

void ExerSequencer::Take() {
    m_w.TargetText = m_program.MyDataEm.rsSelUnitContent.Field(QStringLiteral("EDlgSB")).toString();
}

void ExerSequencer::Play() {
    QString id = m_program.MyDataEm.rsSelUnitContent.Field(QStringLiteral("DlgID")).toString();
    m_w.playback().PlayVoice(id);
}

// A Null speaker counts as the empty name.
bool ExerSequencer::IsLearnersLine() const {
    const QString speaker =
        m_program.MyDataEm.rsSelUnitContent.Field(QStringLiteral("DlgObj")).toString();
    // In a monologue every line is the learner's; otherwise ExerModel::IsRcObj decides by the
    // speaker's name.
    return m_w.monolog || m_w.model().IsRcObj(speaker);
}

void ExerSequencer::LearnersTurn(int row) {
    m_w.Label1->setText(kPleaseSay);
    m_w.grids().Highlight(row, SayColour);
    Listen();
}

// The learner's turn on a row of the dialogue or the monologue, scrolled to.
void ExerSequencer::SayOn(int row, int visibilityRow) {
    m_w.grids().Highlight(row, SayColour);
    m_w.grids().ScrollTo(row, visibilityRow);
    m_w.Label1->setText(kPleaseSay);
    Listen();
}

// Connected to priVoice's EndStream in frmExer::Form_Load. StreamMode, not the stream, picks the
// handler, and Mode::None leaves everything as it is.
void ExerSequencer::priVoice_EndStream(std::int32_t StreamNumber, const QVariant& StreamPosition) {
    Q_UNUSED(StreamPosition);
    const std::int16_t mode = m_w.StreamMode;
    switch (static_cast<Mode>(mode)) {
    case Mode::ReadAll:
        ReadAllEnded(StreamNumber);
        break;
    case Mode::ReadOne:
        m_w.Label1->setText(kWelcome);
        m_w.modes().Finish(mode);
        m_w.grids().ClearRow(Position());
        break;
    case Mode::FollowAll:
    case Mode::SceneAll:
        FollowEnded(mode);
        break;
    case Mode::FollowOne:
    case Mode::SceneOne:
    case Mode::MonologOne:
        SingleEnded(mode);
        break;
    case Mode::Dialog:
        DialogEnded();
        break;
    case Mode::MonologAll:
        MonologEnded();
        break;
    case Mode::None:
        break;
    }
}

void ExerSequencer::ReadAllEnded(std::int32_t k) {
    const int n = m_w.DlgCount;
    const ExerPlayback& playback = m_w.playback();
    // A read-all stream's number tells which row it spoke. Only the last stream finishes the mode,
    // so rows are cleared one by one as their streams end.
    if (!playback.IsLastOfReadAll(k, n)) {
        m_w.grids().ClearRow(playback.ReadAllRow(k));
    } else {
        m_w.Label1->setText(kWelcome);
        m_w.modes().Finish(static_cast<std::int16_t>(Mode::ReadAll));
        m_w.grids().ClearRow(playback.ReadAllRow(k));
    }
    // Once the recordset stands on the last row, the grids go back to showing row 1 at the top.
    if (Position() == n)
        m_w.grids().SetTopRows(1);
}

void ExerSequencer::FollowEnded(std::int16_t mode) {
    const int n = m_w.DlgCount;
    const int p = Position();
    if (!m_w.SentenceDone) {
        // A position past the last row falls back to row n. The rule is then active, and this
        // handler is not reached again until the attempt has been judged.
        LearnersTurn(p < n ? p : n);
        return;
    }
    AttemptsOver(*this, m_w);
    // The next sentence is played. When its stream ends this handler runs again with SentenceDone
    // false, which gives the learner the turn on it.
    if (p < n) {
        m_w.grids().ClearRow(p);
        MoveNext();
        Take();
        Play();
    } else {
        m_w.Label1->setText(QStringLiteral("Welcome!"));
        m_w.modes().Finish(mode);
        m_w.grids().ClearRow(n);
    }
}

void ExerSequencer::SingleEnded(std::int16_t mode) {
    const int p = Position();
    // A position outside 1..DlgCount means there is no current row: nothing is finished and no
    // turn starts.
    if (p < 1 || p > m_w.DlgCount)
        return;
    if (!m_w.SentenceDone) {
        LearnersTurn(p);
        return;
    }
    AttemptsOver(*this, m_w);
    m_w.Label1->setText(kWelcome);
    m_w.modes().Finish(mode);
    m_w.grids().ClearRow(p);
}

// The computer speaks `row`: it is highlighted when its stream starts.
void ExerSequencer::ComputerLine(int row) {
    m_w.CompLineLit = true;
    m_w.CompRow = row;
    Play();
}

void ExerSequencer::DialogEnded() {
    const int n = m_w.DlgCount;
    const int p = Position();
    // Before the last row, a computer line is played and the recordset is moved past it at once,
    // so the next end of stream looks at the line after it.
    if (p < n) {
        Take();
        if (!IsLearnersLine()) {
            GrammarOff();
            // A CompRow below 1 means no computer line has been set yet. A lit one is cleared and
            // CompRow takes p; a set but unlit CompRow keeps its row.
            if (m_w.CompRow >= 1) {
                if (m_w.CompLineLit) {
                    m_w.grids().ClearRow(m_w.CompRow);
                    m_w.CompRow = p;
                }
            } else {
                m_w.CompRow = p;
            }
            m_w.CompLineLit = true;
            Play();
            MoveNext();
        } else if (!m_w.SentenceDone) {
            if (m_w.CompLineLit) {
                m_w.CompLineLit = false;
                m_w.grids().ClearRow(m_w.CompRow);
            }
            SayOn(p, p);
        } else {
            // The learner finished this sentence: the recordset moves on and the next line starts
            // straight away, whether it is the learner's or the computer's.
            AttemptsOver(*this, m_w);
            m_w.grids().ClearRow(p);
            MoveNext();
            const int q = Position();
            Take();
            if (IsLearnersLine()) {
                m_w.CompLineLit = false;
                SayOn(q, q);
            } else {
                ComputerLine(q);
                // At q == n the position stays on the last row, so the end-of-dialogue branch
                // below handles it.
                if (q < n)
                    MoveNext();
            }
        }
        return;
    }

    // At or past the last row: any lit computer line is cleared first.
    if (m_w.CompLineLit) {
        m_w.CompLineLit = false;
        m_w.grids().ClearRow(m_w.CompRow);
    }
    if (!IsLearnersLine()) {
        // A last computer line reached straight after another computer line
        // has not been spoken yet: the learner hears the whole dialogue.
        if (m_w.CompRow != n) {
            GrammarOff();
            ComputerLine(n);
            return;
        }
        // CompRow == n: the last computer line has already been spoken, so the dialogue ends.
        AttemptsOver(*this, m_w);
        m_w.modes().EndDialog();
        return;
    }
    Take();
    if (!m_w.SentenceDone) {
        LearnersTurn(n);
        return;
    }
    AttemptsOver(*this, m_w);
    m_w.modes().EndDialog();
}

void ExerSequencer::MonologEnded() {
    const int n = m_w.DlgCount;
    const int p = Position();
    if (p < n) {
        Take();
        if (!m_w.SentenceDone) {
            if (m_w.CompLineLit) {
                m_w.CompLineLit = false;
                m_w.grids().ClearRow(m_w.CompRow);
            }
            // min keeps the row after the sentence in view without going past the last row. With n
            // = 8: p = 5 scrolls to 6, while q = 8 gives min(9, 8) = 8.
            SayOn(p, std::min(p + 1, n));
        } else {
            AttemptsOver(*this, m_w);
            m_w.grids().ClearRow(p);
            MoveNext();
            const int q = Position();
            Take();
            m_w.CompLineLit = false;
            SayOn(q, std::min(q + 1, n));
        }
        return;
    }
    if (m_w.CompLineLit) {
        m_w.CompLineLit = false;
        m_w.grids().ClearRow(m_w.CompRow);
    }
    Take();
    if (!m_w.SentenceDone) {
        LearnersTurn(n);
        return;
    }
    AttemptsOver(*this, m_w);
    m_w.Label1->setText(kWelcome);
    m_w.modes().Finish(static_cast<std::int16_t>(Mode::MonologAll));
    // Frame2 holds the role buttons; it is enabled once the whole monologue is over.
    m_w.Frame2->setEnabled(true);
    m_w.grids().ClearRow(n);
}
