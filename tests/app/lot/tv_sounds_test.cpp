/*
 * Checks which sounds the TV sets of a lot give. Two channels are written as movie files, one with
 * a tone and one silent; three objects show them through material overrides, and the broadcast
 * clock is moved on before the sounds are asked for.
 */
#include <gtest/gtest.h>

#include "app/lot/frame_step.h"
#include "media/audio/lot_sound.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/vm_fixture.h"
#include "ui/tv/tv_broadcast.h"

namespace qvt {
namespace {

// Two sets on one channel and one on a channel without sound: one entry, for the first
// set in id order, as far into its movie as the TV clock is.
TEST(TvSoundsOf, EachChannelWithSoundOnceAtItsPlaceInTheMovie) {
    test::TempDir data;
    const Pcm tone = test::sineTone(440, 2.0, 22050);
    // 30 frames of 66.67 ms last 2 seconds, the same as the tone.
    test::writeMovieFile(data / "Movies" / "Loud" / "a.movie", test::movieFrames(16, 16, 30), 66.66666666666667, &tone);
    test::writeMovieFile(data / "Movies" / "Quiet" / "b.movie", test::movieFrames(16, 16, 30));
    data.write("UserData/Config/Broadcast.ini", "[loud]\nfolder = Loud\n[quiet]\nfolder = Quiet\n");
    TvBroadcast tv(TvBroadcast::TextureSink{}, data.path());
    ObjectModel model;
    tvScreenMaterial(tv, model, {{"a", "loud"}, {"b", "quiet"}});

    vm::testing::BhavAssembler main("Main");
    main.expression(test::Operand::temp(0), test::op::Assign, test::Operand::literal(1), test::Target::returnTrue(),
                    test::Target::returnTrue());
    test::LotVm lot = vm::testing::lotWithMain(main).open();
    // Object 30 is created before 20, so expecting 20 below shows that the id decides and not the
    // order of creation.
    for (int16_t id : {30, 20, 40}) lot.vm->createObject(test::kLotGroup, vm::testing::kObjectType, id);
    // The channel is spelled with a capital here and without one on object 20; both mean the same
    // channel, so they share one entry.
    lot.vm->objectById(30)->materialOverrides = {{"screen", "Loud"}};
    lot.vm->objectById(20)->materialOverrides = {{"screen", "loud"}, {"glass", "wood"}};
    lot.vm->objectById(40)->materialOverrides = {{"screen", "quiet"}};

    tv.update(0.5);
    const std::vector<TvSound> sounds = tvSoundsOf(*lot.vm, tv);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].objectId, 20);
    EXPECT_EQ(sounds[0].clip, 1u);
    ASSERT_TRUE(sounds[0].pcm);
    EXPECT_NEAR(sounds[0].offset, 0.5, 1e-9);
}

}  // namespace
}  // namespace qvt
