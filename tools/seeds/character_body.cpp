// Character-package seeds from the writers: the demo Tavi's AGED and 3IDR, one with its own
// face overlays and face material, and one that names a missing part and a child skeleton.
#include "res/resource_index.h"
#include "scene/part_catalog.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(character_body) {
    using namespace qvt;
    seeds::Seeds seeds;
    seeds.push_back(test::buildPackage(test::taviCharacterResources()));

    std::vector<test::PackageResource> own = test::agedResources(
        {{"age", "8"}, {"gender", "1"}, {"skincolor", morv::guidText(2)}, {"listcnt", "2"}, {"lk0", "0x10008"},
         {"le0_0", "0"}, {"lk1", "0x800002"}, {"ls1", "3"}, {"le1_0", "1"}, {"le1_1", "2"}, {"le1_2", "2"}},
        {test::taviPartKey(test::kTaviBodyPart), test::taviPartKey(test::kTaviFacePart),
         {0xEBCF3E27, 0xFFFFFFFF, 10, 0}});
    for (test::PackageResource& r :
         test::bodyPartResources(0xFFFFFFFF, 10, {{"name", "overlay"}, {"resourcekeyidx", "0"}},
                                 {test::namedKey(type::CRES, "afface_demo_cres")}))
        own.push_back(std::move(r));
    own.push_back(test::taviMaterial("afface_s1", "TaviSkin", "afface-s2",
                                     {{"numTexturesToComposite", "3"}, {"baseTexture1", "brow"}}));
    seeds.push_back(test::buildPackage(own));

    seeds.push_back(test::buildPackage(test::agedResources(
        {{"age", "2"}, {"skeletonkeyidx", "1"}, {"listcnt", "1"}, {"lk0", "0x10004"}, {"le0_0", "0"}},
        {{0xEBCF3E27, 0x1, 0x3A2, 0}, test::namedKey(type::CRES, "cuskel_cres")})));
    return seeds;
}
