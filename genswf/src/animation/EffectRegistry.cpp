#include "genswf/animation/EffectRegistry.h"

#include "com/ComBstr.h"
#include "genswf/animation/EntryEffects.h"
#include "genswf/utils/Exceptions.h"
#include "powerpoint/model/EffectCodes.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <initializer_list>

namespace genswf {

namespace {

// The registry of the current export; released at exit by its own destructor.
CRefPtr<CEffectRegistry>& GlobalRegistry() {
    static CRefPtr<CEffectRegistry> global;
    return global;
}

unsigned TickCount() {
    using namespace std::chrono;
    return static_cast<unsigned>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

CEffectRegistry::CEffectRegistry(PowerPoint::_Application* application) {
    if (!application) THROW_PPT_EXCEPTION();
    CBstr version;
    if (application->get_Version(version.Out()) < 0) THROW_PPT_EXCEPTION();
    Initialise(version.ToWString());
}

CEffectRegistry::CEffectRegistry(const std::wstring& versionText) { Initialise(versionText); }

CEffectRegistry::~CEffectRegistry() = default;

std::int32_t CEffectRegistry::ParseVersion(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // already out of range; the cap below decides
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

void CEffectRegistry::Initialise(const std::wstring& versionText) {
    m_version = ParseVersion(versionText);
    if (m_version <= 9) {
        m_pictureFormat = L"wmf";
        m_pictureFilter = 4;
    } else {
        m_pictureFormat = L"png";
        m_pictureFilter = 2;
    }
    RegisterEffects();
    m_defaultEffect = CRefPtr<CTransitionEffect>(new CDefaultTransition());
}

void CEffectRegistry::RegisterEffects() {
    using namespace PowerPoint;
    auto add = [this](std::int32_t code, CTransitionEffect* effect) {
        m_effects[code] = CRefPtr<CTransitionEffect>(effect);
    };
    auto each = [&add](std::initializer_list<std::int32_t> codes, auto make) {
        for (std::int32_t code : codes) add(code, make(code));
    };

    each({ppEffectCut, ppEffectCutThroughBlack, ppEffectAppear}, [](int) { return new CCutTransition(); });
    add(ppEffectNone, new CNoTransition());
    add(ppEffectFlashOnceFast, new CFlashOnceTransition(0.1f));
    add(ppEffectFlashOnceMedium, new CFlashOnceTransition(0.5f));
    add(ppEffectFlashOnceSlow, new CFlashOnceTransition(1.0f));
    each({ppEffectFlyFromBottom, ppEffectFlyFromBottomLeft, ppEffectFlyFromBottomRight, ppEffectFlyFromLeft,
          ppEffectFlyFromRight, ppEffectFlyFromTop, ppEffectFlyFromTopLeft, ppEffectFlyFromTopRight,
          ppEffectCrawlFromDown, ppEffectCrawlFromLeft, ppEffectCrawlFromRight, ppEffectCrawlFromUp},
         [](int code) { return new CFlyTransition(code); });
    each({ppEffectWipeDown, ppEffectWipeLeft, ppEffectWipeRight, ppEffectWipeUp},
         [](int code) { return new CWipeTransition(code); });
    each({ppEffectSplitVerticalIn, ppEffectSplitVerticalOut, ppEffectSplitHorizontalIn, ppEffectSplitHorizontalOut},
         [](int code) { return new CSplitTransition(code); });
    add(ppEffectSwivel, new CSwivelTransition());
    each({ppEffectBoxIn, ppEffectBoxOut}, [](int code) { return new CBoxTransition(code); });
    each({ppEffectBlindsVertical, ppEffectBlindsHorizontal}, [](int code) { return new CBlindsTransition(code); });
    each({ppEffectStretchAcross, ppEffectStretchUp, ppEffectStretchDown, ppEffectStretchLeft, ppEffectStretchRight},
         [](int code) { return new CStretchTransition(code); });
    each({ppEffectDissolve, ppEffectFade, ppEffectRandomBarsHorizontal, ppEffectRandomBarsVertical},
         [](int) { return new CFadeTransition(); });
    each({ppEffectStripsLeftUp, ppEffectStripsLeftDown, ppEffectStripsRightUp, ppEffectStripsRightDown},
         [](int code) { return new CStripsTransition(code); });
    each({ppEffectPeekFromUp, ppEffectPeekFromDown, ppEffectPeekFromLeft, ppEffectPeekFromRight, ppEffectCoverDown,
          ppEffectCoverUp, ppEffectCoverRight, ppEffectCoverLeft, ppEffectCoverLeftUp, ppEffectCoverLeftDown,
          ppEffectCoverRightUp, ppEffectCoverRightDown},
         [](int code) { return new CCoverTransition(code); });
    each({ppEffectUncoverDown, ppEffectUncoverUp, ppEffectUncoverRight, ppEffectUncoverLeft, ppEffectUncoverLeftUp,
          ppEffectUncoverLeftDown, ppEffectUncoverRightUp, ppEffectUncoverRightDown},
         [](int code) { return new CUncoverTransition(code); });
    add(ppEffectSpiral, new CSpiralTransition());
    each({ppEffectCheckerboardAcross, ppEffectCheckerboardDown}, [](int) { return new CFadeTransition(); });
    each({ppEffectZoomBottom, ppEffectZoomCenter, ppEffectZoomIn, ppEffectZoomInSlightly, ppEffectZoomOut,
          ppEffectZoomOutSlightly},
         [](int code) { return new CZoomTransition(code); });
}

CRefPtr<CTransitionEffect> CEffectRegistry::GetEffectForDraw(int draw) const {
    // rand() never goes below 0, but a caller's draw might.
    const long long count = static_cast<long long>(m_effects.size());
    long long index = static_cast<long long>(draw) % count;
    if (index < 0) index += count;
    auto it = m_effects.begin();
    std::advance(it, index);
    return it->second;
}

CRefPtr<CTransitionEffect> CEffectRegistry::GetEffect(int code) const {
    if (code == PowerPoint::ppEffectRandom) return GetEffectForDraw(std::rand());
    auto it = m_effects.find(code);
    if (it != m_effects.end()) return it->second;
    return m_effects.at(PowerPoint::ppEffectCut);
}

void CEffectRegistry::CreateGlobal(PowerPoint::_Application* application) {
    std::srand(TickCount());
    GlobalRegistry().Reset();
    if (!application) return;
    CRefPtr<CEffectRegistry> created(new CEffectRegistry(application));
    GlobalRegistry() = created;
}

CRefPtr<CEffectRegistry> CEffectRegistry::GetGlobal() { return GlobalRegistry(); }

CRefPtr<CEffectRegistry> CEffectRegistry::GetRequiredGlobal() {
    CRefPtr<CEffectRegistry> global = GlobalRegistry();
    if (!global) throw CBaseException(0, std::wstring());
    return global;
}

}  // namespace genswf
