#pragma once
// The one channel through which exports report what they are doing and learn of a cancel.
// The base class stores every value and never cancels; the progress dialog derives from it.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace genswf {

enum ProgressTask {
    TASK_COLLECTING_DATA = 1,  // "IDS_TASK_COLLECTING_DATA"
    TASK_EXPORT_FILES = 2,     // "IDS_TASK_EXPORT_FILES"
    TASK_EXPORT_XML = 3,       // "IDS_TASK_EXPORT_XML"
    TASK_COMPILE_SWF = 4,      // "IDS_TASK_COMPILE_SWF": SetValue gives the percent done
    // The backgrounds' pass over every slide once more, after the slides' own: named apart so
    // the slide line starting again is not read as going backwards.
    TASK_EXPORT_BACKGROUNDS = 5,  // "IDS_TASK_EXPORT_BACKGROUNDS"
};

// Where a warning's fault lies, as found: a slide and a shape on it, each where known.
struct WarningPlace {
    int slide = 0;           // from 1; 0: none known
    int shape = 0;           // from 1, on its slide; 0: none known
    std::wstring shapeName;  // a shape known by its name alone has shape 0
    static WarningPlace Slide(int number) { return WarningPlace{number, 0, std::wstring()}; }
    bool IsKnown() const { return slide > 0; }
    // "Slide 3, shape 2 (Title 1)", "Slide 3, shape 'Title 1'", "Slide 3", or empty.
    std::wstring Text() const;
    bool operator==(const WarningPlace& o) const {
        return slide == o.slide && shape == o.shape && shapeName == o.shapeName;
    }
};

// Where the exporters find a shape: "Slide 2, shape 3 (Oval 4)". Positions 0-based in (-1: not
// known), counted from 1 out, as the user counts them; the name is the one the selection shows.
inline WarningPlace ShapePlace(int slideIndex, int shapeIndex, const std::wstring& name) {
    return WarningPlace{slideIndex + 1, shapeIndex + 1, name};
}

// What a warning names besides its place, when that differs from one repeat to the next: the
// shape 117841 an animation names. Shown as "(shape 117841)", and repeats of one kind on one
// slide as "(6 shapes: 117841, 117818, 117820, ...)".
struct WarningSubject {
    std::wstring noun;  // "shape"; its plural adds an s
    std::wstring name;  // "117841"
    bool IsKnown() const { return !name.empty(); }
};

class CProgressSink {
public:
    virtual int SetTask(int task) { return m_task = task; }
    virtual int SetSlide(int index) { return m_slide = index; }
    virtual int SetShape(int index) { return m_shape = index; }
    virtual int SetSlideCount(int count) { return m_slideCount = count; }
    virtual int SetValue(int value) { return m_value = value; }
    // Lets the user interface run; throws CInterruptedException once the user has cancelled.
    virtual void PumpMessagesAndCheckCancel() {}
    // The same at once, without waiting for the interface's next turn: the last chance to
    // cancel before the output is touched.
    virtual void CheckCancelNow() { PumpMessagesAndCheckCancel(); }
    virtual int SetShapeCount(int count) { return m_shapeCount = count; }
    // Something the movie leaves out or shows otherwise than the presentation does, while the
    // export goes on. `text` says what, without its place: a warning found where its place is
    // not known takes the place the export is at (SetWarningPlace) or that of the temporary file
    // it names, and no path in the temporary folder stays in it. Each warning is kept once;
    // repeats of one kind on one slide fold into one shown line, and shown lines past
    // kMaxWarnings are counted.
    void AddWarning(const std::wstring& text, const WarningPlace& place = WarningPlace(),
                    const WarningSubject& subject = WarningSubject());
    virtual ~CProgressSink() = default;

    // Where the export is; an empty place when it is at none.
    void SetWarningPlace(const WarningPlace& place) { m_place = place; }
    const WarningPlace& GetWarningPlace() const { return m_place; }
    // The export's scratch folder, which is gone by the time its warnings are read.
    void SetTemporaryFolder(const std::wstring& folder);
    const std::wstring& GetTemporaryFolder() const { return m_tempFolder; }
    // The file `path` was written for the place the export is at now.
    void NoteFileOfPlace(const std::wstring& path);

    int GetTask() const { return m_task; }
    int GetShape() const { return m_shape; }
    int GetSlide() const { return m_slide; }
    int GetSlideCount() const { return m_slideCount; }
    int GetValue() const { return m_value; }
    int GetShapeCount() const { return m_shapeCount; }
    // The lines to show, folded, in the order first reported.
    const std::vector<std::wstring>& GetWarnings() const { return m_warnings; }
    // Further lines beyond those shown.
    int GetWarningsLeftOut() const { return m_warningsLeftOut; }
    // Every warning as reported (its place given), each once, none folded: for the log.
    const std::vector<std::wstring>& GetAllWarnings() const { return m_allWarnings; }
    // Distinct warnings past kMaxKeptWarnings, not kept even for the log.
    int GetWarningsNotKept() const { return m_warningsNotKept; }
    static constexpr std::size_t kMaxWarnings = 100;
    static constexpr std::size_t kMaxKeptWarnings = 100000;

private:
    int m_task = 0;
    int m_shape = 0;
    int m_slide = 0;
    int m_slideCount = 0;
    int m_value = 0;
    int m_shapeCount = 0;
    // One kind of warning on one slide: its first line, how many there were, and the shapes
    // they name (their subjects, else their places' shapes), each once.
    struct WarningFold {
        std::wstring first;
        std::wstring text;
        int slide = 0;
        int count = 0;
        std::wstring noun;
        std::set<std::wstring> shapes;
        std::vector<std::wstring> listed;  // the first few shapes, in the order they came
        std::size_t line = 0;              // in m_warnings; kMaxWarnings and above: not shown
    };
    WarningPlace m_place;
    std::wstring m_tempFolder;
    std::map<std::wstring, WarningPlace> m_filePlaces;  // file name in the temporary folder -> place
    std::vector<std::wstring> m_warnings;
    int m_warningsLeftOut = 0;
    std::vector<std::wstring> m_allWarnings;
    std::set<std::wstring> m_seen;
    int m_warningsNotKept = 0;
    std::map<std::wstring, WarningFold> m_folds;  // by slide and kind
};

}  // namespace genswf
