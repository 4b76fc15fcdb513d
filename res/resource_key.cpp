/*
 * Turns a numeric resource type code into a short label for messages, using one switch over the
 * constants in namespace type, with no state of its own.
 */
#include "res/resource_key.h"

namespace qvt {

// The returned pointer is a string literal, so it stays valid and must not be freed. Labels can
// differ from the constant names: IDR3 gives "3IDR" and STR gives "STR#". Code 0 is UI, so a
// default-made key is labelled "UI" rather than giving null.
const char* typeName(uint32_t code) {
    switch (code) {
        case type::UI: return "UI";
        case type::BINX: return "BINX";
        case type::TXTR: return "TXTR";
        case type::AUDIO: return "AUDIO";
        case type::BCON: return "BCON";
        case type::BHAV: return "BHAV";
        case type::CTSS: return "CTSS";
        case type::FWAV: return "FWAV";
        case type::GLOB: return "GLOB";
        case type::TXMT: return "TXMT";
        case type::MMAT: return "MMAT";
        case type::CINE: return "CINE";
        case type::NREF: return "NREF";
        case type::OBJD: return "OBJD";
        case type::OBJf: return "OBJf";
        case type::PALT: return "PALT";
        case type::SLOT: return "SLOT";
        case type::STR: return "STR#";
        case type::TPRP: return "TPRP";
        case type::TTAB: return "TTAB";
        case type::TTAs: return "TTAs";
        case type::GMND: return "GMND";
        case type::IMG: return "IMG";
        case type::GMDC: return "GMDC";
        case type::IDR3: return "3IDR";
        case type::LAMB: return "LAMB";
        case type::LDIR: return "LDIR";
        case type::LPNT: return "LPNT";
        case type::LSPT: return "LSPT";
        case type::LxNR: return "LxNR";
        case type::CRES: return "CRES";
        case type::DIR: return "DIR";
        case type::VXPS: return "VXPS";
        case type::LIFO: return "LIFO";
        case type::ANIM: return "ANIM";
        case type::SHPE: return "SHPE";
        // Callers must test for null before printing and fall back to the number.
        default: return nullptr;
    }
}

}  // namespace qvt
