// The recording context's device materials and textures take an engine resource's changes as
// the driver's do: through the resource's getters, clearing its change bits, copying only what
// changed and deriving the device values; and they note what they took.
#include "oxmaterial.h"
#include "oxtexture.h"
#include "recordingcontext.h"
#include "recordingmaterial.h"
#include "recordingtexture.h"

#include <gtest/gtest.h>

namespace {

using oxtest::RecordingContext;
using oxtest::RecordingMaterial;
using oxtest::RecordingTexture;

TEST(RecordingMaterial, AnUpdateTakesAndClearsTheBitsAndCopiesOnlyWhatChanged) {
    RecordingContext ctx;
    auto* device = static_cast<RecordingMaterial*>(ctx.createMaterial(oxCName("m")));
    oxCMaterial material(false); // no device material of its own: the test hands it over
    material.setColour(oxCColour(128, 64, 32, 255));
    material.setSelfIlluminationColour(oxCColour(0, 0, 0, 128));
    material.setHighlight(4.0f);
    material.setMaskColour(oxCColour(1, 2, 3, 4));
    material.setCullingMode(OX_CULLING_FRONT);

    ctx.log().clear();
    device->update(&material);
    EXPECT_EQ(device->lastTakenBits(), 0xFFFFFFFFu);
    EXPECT_EQ(material.getStateChanges(), 0u); // taken and cleared
    const RecordingMaterial::State& s = device->state();
    EXPECT_FLOAT_EQ(s.diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(s.diffuse[1], 0.25f);
    EXPECT_FLOAT_EQ(s.diffuse[3], 1.0f); // the opacity
    EXPECT_FLOAT_EQ(s.emissive[3], 0.5f);
    EXPECT_FLOAT_EQ(s.power, 0.25f);
    EXPECT_EQ(s.maskColour, 0x04010203u);
    EXPECT_EQ(s.maskColourRGB, 0x00010203u);
    EXPECT_EQ(s.cull, RecordingMaterial::CullCounterClockwise);
    EXPECT_FLOAT_EQ(s.scaledOpacity, 255.0f);
    const oxtest::Call* call = ctx.log().last("update");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, "0xffffffff");

    // A changed flag for the context's selection, cleared by taking it.
    EXPECT_TRUE(device->takeChanged());
    EXPECT_FALSE(device->takeChanged());

    // Nothing pending: nothing taken, nothing marked changed.
    device->update(&material);
    EXPECT_EQ(device->lastTakenBits(), 0u);
    EXPECT_EQ(device->takeCount(), 1);
    EXPECT_FALSE(device->takeChanged());

    // Only the changed setting crosses: the ambient colour is left as it was.
    material.setAmbientColour(oxCColour(0, 0, 0, 255));
    material.getStateChanges();
    material.setColour(oxCColour(0, 0, 0, 255));
    device->update(&material);
    EXPECT_EQ(device->lastTakenBits(), uint32_t(OX_MATERIAL_CHANGE_COLOUR));
    EXPECT_FLOAT_EQ(s.diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(s.ambient[0], 25.0f / 256.0f);
}

TEST(RecordingMaterial, SpecularIsDroppedByAnOverrideBlendingOrOpacityBelowOne) {
    RecordingContext ctx;
    auto* device = static_cast<RecordingMaterial*>(ctx.createMaterial(oxCName("m")));
    oxCMaterial material(false);
    material.setSpecularColour(oxCColour(64, 64, 64, 255));
    device->update(&material);
    EXPECT_FLOAT_EQ(device->state().specular[0], 0.25f);

    material.setOpacity(0.5f);
    device->update(&material);
    EXPECT_EQ(device->state().specular[0], 0.0f);

    material.setOpacity(1.0f);
    material.setSpecularColour(oxCColour(32, 32, 32, 255));
    material.setOpacityOverride(1.0f);
    device->update(&material);
    EXPECT_EQ(device->state().specular[0], 0.0f);
    EXPECT_FLOAT_EQ(device->state().opacity, 1.0f);

    material.setOpacityOverride(-1.0f);
    material.setAlphaMode(OX_ALPHA_VERTEX);
    device->update(&material);
    EXPECT_EQ(device->state().specular[0], 0.0f);
    material.setAlphaMode(OX_ALPHA_OFF);
    material.setSpecularColour(oxCColour(16, 16, 16, 255));
    device->update(&material);
    EXPECT_FLOAT_EQ(device->state().specular[0], 0.0625f);
}

TEST(RecordingMaterial, TheTexturingModeCountsOnlyWithATexture) {
    RecordingContext ctx;
    auto* device = static_cast<RecordingMaterial*>(ctx.createMaterial(oxCName("m")));
    oxCMaterial material(false);
    material.setTexturingMode(OX_TEXTURING_AFFINE);
    device->update(&material);
    EXPECT_EQ(device->state().texturingMode, OX_TEXTURING_AFFINE);
    EXPECT_EQ(device->state().effectiveTexturingMode, 0);
    oxCTexture texture; // no active context: a texture without a device texture
    material.setTexture(&texture);
    device->update(&material);
    EXPECT_EQ(device->state().texture, &texture);
    EXPECT_EQ(device->state().effectiveTexturingMode, OX_TEXTURING_AFFINE);
}

TEST(RecordingTexture, AnUpdateLoadsOnlyForTheFileBitAndNotesWhatItWasAskedFor) {
    RecordingContext ctx;
    auto* device = static_cast<RecordingTexture*>(ctx.createTexture(oxCName("t")));
    oxCTexture texture;
    device->update(&texture); // nothing pending
    EXPECT_EQ(device->lastTakenBits(), 0u);
    EXPECT_EQ(device->fileLoadCount(), 0);

    texture.setFilename("");
    device->update(&texture); // an empty name: an empty image, which is refused
    EXPECT_EQ(device->lastTakenBits(), OX_TEXTURE_CHANGE_FILE);
    EXPECT_EQ(device->fileLoadCount(), 1);
    EXPECT_EQ(device->size(), 0);

    texture.setPixelFormat(OX_PIXEL_A4R4G4B4);
    texture.setFilename("missing.tga");
    ctx.log().clear();
    device->update(&texture);
    EXPECT_EQ(texture.getStateChanges(), 0u);
    EXPECT_EQ(device->fileLoadCount(), 2);
    EXPECT_EQ(device->lastFilename(), "missing.tga");
    EXPECT_EQ(device->lastRequestedFormat(), OX_PIXEL_A4R4G4B4);
    // The placeholder of a file the context cannot read: 2 x 2, white on the diagonal.
    ASSERT_EQ(device->size(), 2);
    EXPECT_EQ(device->pixelAt(0, 0), oxCColour(255, 255, 255, 255));
    EXPECT_EQ(device->pixelAt(1, 1), oxCColour(255, 255, 255, 255));
    EXPECT_EQ(device->pixelAt(0, 1), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(*device->getColourKey(), oxCColour(255, 0, 255, 255));
    EXPECT_EQ(device->selectCount(), 1);
    EXPECT_EQ(ctx.log().size(), 2u) << ctx.log().dump(); // the update and the key read above
}

} // namespace
