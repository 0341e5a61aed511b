#pragma once
// What the wrapper tests share: one-slide presentations in the in-memory host, the failure texts
// the wrappers raise and the references held on a document.

#include "PptFailureText.h"
#include "ThrowSite.h"
#include "genswf/utils/Exceptions.h"
#include "powerpoint/host/PowerPointHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wrapperstest {

using bctest::PptFailureOf;

inline std::wstring Widen(const char* text) { return std::wstring(text, text + std::strlen(text)); }

struct OneSlide {
    PowerPoint::Host::CHostDocumentRef doc = PowerPoint::Host::CHostDocument::Create();
    PowerPoint::Host::CHostSlide* slide = doc->AddSlide();

    PowerPoint::Host::CHostShape* Add(PowerPoint::MsoShapeType type, const std::wstring& name) {
        return slide->AddShape(type, name, 10, 20, 100, 50);
    }
};

inline PowerPoint::Host::ActionData Link(const std::wstring& address, const std::wstring& subAddress = L"") {
    PowerPoint::Host::ActionData a;
    a.action = PowerPoint::ppActionHyperlink;
    a.hyperlink.address = address;
    a.hyperlink.subAddress = subAddress;
    return a;
}

// A button linked on click and on mouse-over, and a text whose characters 11 to 16 ("report")
// are linked.
struct LinkedSlide : OneSlide {
    PowerPoint::Host::CHostShape* button = Add(PowerPoint::msoAutoShape, L"Button");
    PowerPoint::Host::CHostShape* body = slide->AddTextBox(L"Body", 0, 100, 400, 40, L"Read this report today.");
    LinkedSlide() {
        button->data.click = Link(L"https://example.org/a", L"top");
        button->data.over = Link(L"https://example.org/b");
        PowerPoint::Host::TextLinkData text;
        text.start = 10;
        text.length = 6;
        text.click = Link(L"report.html");
        body->data.text.links.push_back(text);
    }
    CComPtr<PowerPoint::Hyperlinks> SlideHyperlinks() {
        CComPtr<PowerPoint::Hyperlinks> links;
        EXPECT_EQ(S_OK, slide->Interface()->get_Hyperlinks(&links));
        return links;
    }
    CComPtr<PowerPoint::ActionSetting> Action(PowerPoint::Host::CHostShape* shape,
                                              PowerPoint::PpMouseActivation activation) {
        CComPtr<PowerPoint::ActionSettings> settings;
        EXPECT_EQ(S_OK, shape->Interface()->get_ActionSettings(&settings));
        CComPtr<PowerPoint::ActionSetting> action;
        EXPECT_EQ(S_OK, settings->Item(activation, &action));
        return action;
    }
    CComPtr<PowerPoint::Hyperlink> HyperlinkAt(LONG index) {
        CComPtr<PowerPoint::Hyperlink> link;
        EXPECT_EQ(S_OK, SlideHyperlinks()->Item(index + 1, &link));
        return link;
    }
};

// One read of a wrapper: its name (may be empty when the member says it all), the object-model
// member it calls ("Shape.get_Left"), the read itself on the case's target, and the wrapper's
// source (as bctest::PptSourcePath names it).
template <class Target>
struct ReadCase {
    const char* name;
    const char* member;
    std::function<void(Target&)> read;
    const char* source;
};

// What one case reads on: the document whose calls are failed and counted, and the target the
// read takes; `owner` keeps both alive for the case.
template <class Target>
struct ReadTarget {
    std::shared_ptr<void> owner;
    PowerPoint::Host::CHostDocument* doc = nullptr;
    Target* target = nullptr;
};

// Each case on a target of its own (make(case) gives it): the first read asks the object model
// once and fails, thrown by the wrapper function that calls the member; nothing was kept, so
// the next read asks again; after that good read nothing more is asked.
template <class Target, class Make>
void ExpectEachReadIsKeptAndAFailureRetried(const std::vector<ReadCase<Target>>& cases, Make make) {
    for (const ReadCase<Target>& c : cases) {
        SCOPED_TRACE(*c.name ? std::string(c.name) + " (" + c.member + ")" : std::string(c.member));
        const ReadTarget<Target> t = make(c);
        PowerPoint::Host::CHostDocument& doc = *t.doc;
        const int before = doc.Calls(c.member);
        doc.Fail(c.member, E_FAIL, nullptr, 1);
        EXPECT_PPT_THROWN_AT(PptFailureOf([&] { c.read(*t.target); }), c.source, c.member);
        EXPECT_EQ(before + 1, doc.Calls(c.member)) << "asked once, and failed";
        EXPECT_NO_THROW(c.read(*t.target));
        EXPECT_EQ(before + 2, doc.Calls(c.member)) << "asked again after the failure";
        EXPECT_NO_THROW(c.read(*t.target));
        EXPECT_EQ(before + 2, doc.Calls(c.member)) << "kept after the first good read";
    }
}

// References held on the document (every host object counts on it).
inline ULONG Refs(const PowerPoint::Host::CHostDocumentRef& doc) {
    const ULONG n = doc->AddRef();
    doc->Release();
    return n - 1;
}

}  // namespace wrapperstest
