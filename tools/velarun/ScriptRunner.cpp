/*
 * Carries out a script against a started project on simulated time. run() turns each line into
 * words and hands them to runCommand(), where an empty result means success and a text ends the
 * run. Panel time moves only in advance(), which `wait` and `tap` go through; it drives the
 * project's ticks and passes and then lets the audio capture catch up. That same panel time stamps
 * the trace events and paces the capture. The input files must be set before run() for the
 * overwrite checks to work, and finishAudio() must follow it to complete the WAV header.
 * writeAtlas() needs no runner and draws straight from the project.
 */
#include "ScriptRunner.h"

#include "LayerAtlas.h"
#include "OwnInputs.h"
#include "ValueWords.h"
#include "data/ValueTypes.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdio>

using vela::parseWholeNumber;

// The text carries no zone, so Qt reads it as local time and the TZ setting decides the result.
// `seconds` is left untouched on failure.
bool parseLocalTime(const QString &text, int64_t *seconds)
{
    const QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return false;
    *seconds = time.toSecsSinceEpoch();
    return true;
}

// Kinds found before an unknown name stay in `kinds`, so a caller must not use the list after
// false. A kind named twice is appended twice, which does not matter to the `contains` test in
// traceEvent().
bool parseTraceKinds(const QString &list, QList<vela::TraceKind> *kinds)
{
    for (const QString &name : list.split(QLatin1Char(','))) {
        const auto known = std::find_if(std::begin(vela::traceKindNames), std::end(vela::traceKindNames),
                                        [&](const vela::TraceKindName &kind) { return name == QLatin1String(kind.name); });
        if (known == std::end(vela::traceKindNames))
            return false;
        kinds->append(known->kind);
    }
    return true;
}

// The pointers are kept, not owned: the project, clock, picture and stream must outlive the
// runner's use of them.
ScriptRunner::ScriptRunner(vela::ProjectClass *project, vela::ManualClock *clock,
                           const QImage *devicePicture, QTextStream *out, const QList<vela::TraceKind> &traced)
    : project_(project), clock_(clock), devicePicture_(devicePicture), out_(out), traced_(traced)
{
}

// The stamp is panel time since the start, not the host clock, so a `clock` command does not make
// it jump. Because advance() raises the time before it ticks, an event carries the time at the end
// of its step.
void ScriptRunner::traceEvent(vela::TraceKind kind, const std::string &event)
{
    if (traced_.contains(kind))
        *out_ << '@' << panelTimeMs_ << ' ' << QString::fromStdString(event) << '\n';
}

bool ScriptRunner::run(const QStringList &lines, const QString &scriptName)
{
    for (int k = 0; k < lines.size(); ++k) {
        QString line = lines[k];
        // A "#" cuts the line wherever it stands, so a file name cannot contain one. Nor can it
        // contain a space, as the words are split at blanks and there is no quoting.
        const int comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            line.truncate(comment);
        const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString error = runCommand(words);
        // Flushed after each command, and before an error goes to stderr, so that the output of
        // earlier commands is out first when both streams end in one place.
        out_->flush();
        if (!error.isEmpty()) {
            // Lines count from 1, with blank and comment lines included, so the number matches an
            // editor's.
            std::fprintf(stderr, "velarun: %s:%d: %s\n", qPrintable(scriptName), k + 1, qPrintable(error));
            return false;
        }
    }
    return true;
}

// A command with a fixed number of arguments tests it in its condition, so a wrong count falls
// through to the message at the end. `shot`, `read` and `write` take optional arguments and check
// their own counts.
QString ScriptRunner::runCommand(const QStringList &words)
{
    const QString &command = words[0];
    const QStringList arguments = words.mid(1);
    const auto expect = [&](int count) { return arguments.size() == count; };
    int64_t x = 0, y = 0;
    if (command == QLatin1String("wait") && expect(1))
        return wait(arguments[0]);
    if (command == QLatin1String("clock") && expect(2)) {
        int64_t seconds = 0;
        // Splitting the line made the date and the time two words; they are joined again with the
        // one space the format expects.
        if (!parseLocalTime(arguments.join(QLatin1Char(' ')), &seconds))
            return QStringLiteral("clock needs YYYY-MM-DD HH:MM:SS");
        // Only the host clock jumps. Panel time stays, and no tick or pass runs until the next
        // advance().
        clock_->set(seconds);
        return QString();
    }
    if ((command == QLatin1String("press") || command == QLatin1String("move") || command == QLatin1String("tap"))
        && expect(2)) {
        if (!parseWholeNumber(arguments[0], &x) || !parseWholeNumber(arguments[1], &y))
            return QStringLiteral("%1 needs two whole numbers X Y").arg(command);
        // Clamped before narrowing, because a plain cast could wrap a far-off coordinate back onto
        // the panel: 4294967301 would become 5, while clamped it is 2147483647.
        const QPoint position(int(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
                              int(std::clamp<int64_t>(y, INT_MIN, INT_MAX)));
        if (command == QLatin1String("move")) {
            // A move without a held button is accepted and does nothing, as a script error would
            // end the run.
            if (buttonHeld_)
                project_->touch().moveTouch(position);
            return QString();
        }
        press(position);
        if (command == QLatin1String("tap")) {
            // The touch is held for 100 ms of panel time so that ticks and passes see it, and 300
            // ms more follow the release. A tap therefore takes 400 ms of the script's time.
            advance(100);
            release();
            advance(300);
        }
        return QString();
    }
    if (command == QLatin1String("release") && expect(0)) {
        release();
        return QString();
    }
    if (command == QLatin1String("shot"))
        return shot(arguments);
    if (command == QLatin1String("read"))
        return readValue(arguments);
    if (command == QLatin1String("write"))
        return writeValue(arguments);
    if (command == QLatin1String("text") && expect(1))
        return objectText(arguments[0]);
    if (command == QLatin1String("audio") && expect(1))
        return startAudio(arguments[0]);
    if (command == QLatin1String("sound") && expect(1))
        return playSound(arguments[0]);
    if (command == QLatin1String("tone") && expect(2))
        return playTone(arguments[0], arguments[1]);
    if (command == QLatin1String("saverseed") && expect(1)) {
        int64_t seed = 0;
        // Parsed as 64 bits, so a negative or too large seed is refused here and not wrapped by
        // the cast below.
        if (!parseWholeNumber(arguments[0], &seed) || seed < 0 || seed > int64_t(UINT32_MAX))
            return QStringLiteral("saverseed needs a number 0..4294967295");
        project_->screenSavers().seedRandom(uint32_t(seed));
        return QString();
    }
    if (command == QLatin1String("layer") && expect(0)) {
        *out_ << "layer " << project_->navigator().currentLayer() << '\n';
        return QString();
    }
    return QStringLiteral("unknown command or wrong number of arguments: \"%1\"").arg(words.join(QLatin1Char(' ')));
}

QString ScriptRunner::wait(const QString &milliseconds)
{
    int64_t ms = 0;
    // Time moves in whole ticks, so 25 is refused and not rounded. 0 is accepted and runs no tick.
    if (!parseWholeNumber(milliseconds, &ms) || ms < 0 || ms % vela::TaskScheduler::tickMs != 0)
        return QStringLiteral("wait needs a number of milliseconds that is a multiple of 10");
    advance(int(ms));
    return QString();
}

// The order within a step matters: clock and panel time move first, so the tick and the pass see
// the new time, and audio is pulled last, so a block that falls due includes sounds started in
// this pass.
void ScriptRunner::advance(int milliseconds)
{
    for (int elapsed = 0; elapsed < milliseconds; elapsed += vela::TaskScheduler::tickMs) {
        clock_->advance(vela::TaskScheduler::tickMs);
        panelTimeMs_ += vela::TaskScheduler::tickMs;
        project_->timerTick();
        project_->runPass();
        pullAudio();
    }
}

namespace {

constexpr int audioBlockMs = 25;                                   // the output's refill period
// Samples per pull: at 48 kHz, 48000 / 1000 * 25 = 1200.
constexpr int audioBlockSamples = vela::SoundClass::sampleRate / 1000 * audioBlockMs;
// The length of what wavHeader() writes: 8 bytes of RIFF tag and size, 8 of "WAVEfmt ", 4 + 16 of
// format chunk, 8 of data tag and size. finishAudio() relies on it to tell samples from header.
constexpr int wavHeaderBytes = 44;

// The RIFF header of 48 kHz mono signed 16-bit PCM with `dataBytes` of samples.
QByteArray wavHeader(uint32_t dataBytes)
{
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    const uint32_t rate = vela::SoundClass::sampleRate;
    // Tags go out as raw data because `<<` on a C string would put a length before it.
    stream.writeRawData("RIFF", 4);
    // The RIFF size leaves out the tag and the size field itself, hence the 8: 2400 bytes of
    // samples give 36 + 2400 = 2436.
    stream << uint32_t(wavHeaderBytes - 8 + dataBytes);
    stream.writeRawData("WAVEfmt ", 8);
    stream << uint32_t(16) << uint16_t(1) << uint16_t(1) << rate << uint32_t(rate * 2) << uint16_t(2)
           << uint16_t(16);
    stream.writeRawData("data", 4);
    stream << dataBytes;
    return header;
}

} // namespace

// From now on the mixer's output is pulled every 25 ms of panel time into
// PATH, as the desktop output would take it; silence where nothing plays.
QString ScriptRunner::startAudio(const QString &path)
{
    // Checked before anything is closed, so a refused path leaves a running capture as it was.
    const QString refused = refuseInput(path);
    if (!refused.isEmpty())
        return refused;
    // A capture still running is completed first, since the same file object is opened again for
    // the new path.
    finishAudio();
    audioFile_.setFileName(path);
    if (!audioFile_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write %1").arg(path);
    // Holds the header's place with a data size of 0; finishAudio() writes the real sizes over it.
    audioFile_.write(wavHeader(0));
    // The capture starts at the present panel time, so nothing from before is caught up.
    audioPulledMs_ = panelTimeMs_;
    return QString();
}

void ScriptRunner::pullAudio()
{
    if (!audioFile_.isOpen())
        return;
    int16_t block[audioBlockSamples];
    // Ticks and blocks do not line up, so the remainder carries over: with 10 ms ticks the first
    // block falls due at 30 ms with 5 ms left over, and the second at exactly 50 ms.
    while (panelTimeMs_ - audioPulledMs_ >= audioBlockMs) {
        const int mixed = project_->sound().fillStep(block, audioBlockSamples);
        // The mixer may fill less than the block. Zeros for the rest keep each block at full
        // length, so the file stays in step with panel time.
        std::fill(block + mixed, block + audioBlockSamples, int16_t(0));
        audioFile_.write(reinterpret_cast<const char *>(block), sizeof block);
        audioPulledMs_ += audioBlockMs;
    }
}

// Does nothing when no capture is open, so it can be called at the end of a run in either case.
// Panel time short of a full block since the last pull is not in the file.
void ScriptRunner::finishAudio()
{
    if (!audioFile_.isOpen())
        return;
    const uint32_t dataBytes = uint32_t(audioFile_.size() - wavHeaderBytes);
    audioFile_.seek(0);
    audioFile_.write(wavHeader(dataBytes));
    audioFile_.close();
}

QString ScriptRunner::playSound(const QString &slot)
{
    int64_t value = 0;
    if (!parseWholeNumber(slot, &value) || value < INT32_MIN || value > INT32_MAX)
        return QStringLiteral("sound needs a slot number (-1 the click, 0..31)");
    project_->sound().playSound(int32_t(value));
    return QString();
}

// MS may be -1, the scripts' endless tone (the mixer takes it as 0xFFFFFFFF).
QString ScriptRunner::playTone(const QString &frequency, const QString &duration)
{
    int64_t hz = 0, ms = 0;
    if (!parseWholeNumber(frequency, &hz) || !parseWholeNumber(duration, &ms) || hz < 0 || hz > UINT32_MAX || ms < INT32_MIN
        || ms > UINT32_MAX)
        return QStringLiteral("tone needs HZ MS");
    // The cast turns -1 into 4294967295, so both spellings of the endless tone arrive as the same
    // value.
    project_->sound().playTone(uint32_t(hz), uint32_t(ms));
    return QString();
}

// The finger as the view reports it: a press outside the panel starts no
// touch, but moves count while the button is held.
void ScriptRunner::press(QPoint position)
{
    buttonHeld_ = true;
    project_->touch().pressTouch(position);
}

void ScriptRunner::release()
{
    buttonHeld_ = false;
    project_->touch().releaseTouch();
}

QString ScriptRunner::shot(const QStringList &arguments)
{
    // With "--device" alone the path is missing: two arguments are then required and only one is
    // there, so the command is refused and no file of that name is written.
    const bool device = !arguments.isEmpty() && arguments[0] == QLatin1String("--device");
    if (arguments.size() != (device ? 2 : 1))
        return QStringLiteral("shot needs [--device] FILE.png");
    const QString path = arguments.last();
    const QString refused = refuseInput(path);
    if (!refused.isEmpty())
        return refused;
    QImage image = project_->frameImage().convertToFormat(QImage::Format_RGB32);
    if (device) {
        // Drawn on a copy, so the runner's device picture stays unpainted for the next shot.
        QImage composed = devicePicture_->convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&composed);
        painter.drawImage(project_->displayOffsetX(), project_->displayOffsetY(), image);
        painter.end();
        image = composed;
    }
    if (!image.save(path, "PNG"))
        return QStringLiteral("cannot write %1").arg(path);
    return QString();
}

// Besides returning the message, this sets the flag that lets main tell a refused overwrite (exit
// status 2) from a bad line (1).
QString ScriptRunner::refuseInput(const QString &path)
{
    const QString input = vela::overwrittenInput(path, inputs_);
    if (input.isEmpty())
        return QString();
    refused_ = true;
    return QStringLiteral("%1 is an input of this run (%2); it is not written over").arg(path, input);
}

// The text object N of the current layer shows, quoted; bytes outside
// 32..126 (and the quote and backslash) as \xHH.
QString ScriptRunner::objectText(const QString &number)
{
    int64_t index = 0;
    const std::optional<vela::ConstObjectRecord> record = parseWholeNumber(number, &index) && index >= 0
        ? project_->tables().screens().layerObject(project_->navigator().currentLayer(), uint32_t(index))
        : std::nullopt;
    if (!record)
        return QStringLiteral("text needs the number of an object of the current layer");
    QByteArray text;
    // An object that is neither a text nor a value display is no error; it prints as an empty pair
    // of quotes.
    if (record->type() == vela::ObjectType::text)
        text = project_->tables().screens().string(record->textOffset());
    else if (record->type() == vela::ObjectType::valueDisplay)
        text = QByteArray::fromStdString(project_->renderer().objectText(*record));
    QByteArray quoted;
    // Two padded digits keep the escapes at one length: byte 10 becomes \x0A and byte 233 becomes
    // \xE9. Only the digits are made upper case, not the x.
    for (const char c : text) {
        const uint8_t byte = uint8_t(c);
        if (byte < 32 || byte > 126 || c == '"' || c == '\\')
            quoted += QByteArray("\\x") + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            quoted += c;
    }
    *out_ << "text " << index << " \"" << QString::fromLatin1(quoted) << "\"\n";
    return QString();
}

namespace {

// An error text when the value that `read` or `write` names does not lie
// inside the system block (a 16- or 32-bit address rounds down first, as the
// typed access does); empty when it does.
QString outsideBlock(int64_t address, int64_t type, int64_t bit)
{
    constexpr int64_t size = vela::SystemBlock::size;
    int64_t first = address, last = address;
    if (type == vela::ValueType::singleBit) {
        // A bit number may reach past its own byte: address 10 with bit 19 touches byte 10 + 19 /
        // 8 = 12, and that byte must lie inside the block.
        first = last = address + (bit >= 0 ? bit / 8 : -1);
    } else if (type >= 0 && type <= INT_MAX) {
        // At least 1, as the width is the divisor of the remainder below.
        const int64_t width = std::max<int64_t>(vela::valueTypeInfo(int(type)).width, 1);
        // For a width of 4, address 7 rounds down to 4 and the bytes checked are 4 to 7.
        first = address - (address >= 0 ? address % width : 0);
        last = first + width - 1;
    }
    // The bit must not be negative for other types either, since readValue() and writeValue() pass
    // it on as unsigned.
    if (address >= 0 && first >= 0 && last < size && bit >= 0)
        return QString();
    return QStringLiteral("address %1 (bit %2) is outside the system block (0..%3)").arg(address).arg(bit).arg(size - 1);
}

} // namespace

QString ScriptRunner::readValue(const QStringList &arguments)
{
    int64_t address = 0, type = 0, bit = 0;
    if ((arguments.size() != 2 && arguments.size() != 3) || !parseWholeNumber(arguments[0], &address)
        || !parseWholeNumber(arguments[1], &type) || (arguments.size() == 3 && !parseWholeNumber(arguments[2], &bit)))
        return QStringLiteral("read needs ADDR TYPE [BIT]");
    // Checked while the numbers are still signed 64-bit; the casts that follow would turn a
    // negative address into a large positive one.
    const QString outside = outsideBlock(address, type, bit);
    if (!outside.isEmpty())
        return outside;
    const int32_t value = project_->context().systemBlock.readValue(uint32_t(address), int(type), uint32_t(bit));
    *out_ << address << ' ' << type << ' ' << vela::formatValue(value, int(type)) << '\n';
    return QString();
}

QString ScriptRunner::writeValue(const QStringList &arguments)
{
    int64_t address = 0, type = 0, value = 0, bit = 0;
    if ((arguments.size() != 3 && arguments.size() != 4) || !parseWholeNumber(arguments[0], &address)
        || !parseWholeNumber(arguments[1], &type) || !parseWholeNumber(arguments[2], &value)
        || (arguments.size() == 4 && !parseWholeNumber(arguments[3], &bit)))
        return QStringLiteral("write needs ADDR TYPE VALUE [BIT]");
    const QString outside = outsideBlock(address, type, bit);
    if (!outside.isEmpty())
        return outside;
    // The value goes as its 32-bit pattern, so -1 is written as 0xFFFFFFFF.
    project_->context().systemBlock.writeValue(uint32_t(address), int(type), uint32_t(value), uint32_t(bit));
    return QString();
}

namespace {

QString atlasName(uint32_t layer)
{
    // Padded to at least three digits: layer 7 gives layer007.png, layer 1000 gives layer1000.png.
    return QStringLiteral("layer%1.png").arg(layer, 3, 10, QLatin1Char('0'));
}

} // namespace

// All names are checked before the folder or a file is created, so a refusal leaves nothing half
// written. Both a refusal and a failed write return false; a non-empty `overwritten` marks the
// refusal.
bool writeAtlas(vela::ProjectClass *project, const QString &directory, const QStringList &inputs,
                QString *overwritten)
{
    const uint32_t layers = project->tables().screens().layerCount();
    for (uint32_t layer = 0; layer < layers; ++layer) {
        *overwritten = vela::overwrittenInput(QDir(directory).filePath(atlasName(layer)), inputs);
        if (!overwritten->isEmpty())
            return false;
    }
    if (!QDir().mkpath(directory))
        return false;
    for (uint32_t layer = 0; layer < layers; ++layer) {
        // Each frame is saved before the next draw reuses the image. The first failure stops the
        // loop and leaves the files already written.
        if (!drawAtlasLayer(project, layer).save(QDir(directory).filePath(atlasName(layer)), "PNG"))
            return false;
    }
    return true;
}
