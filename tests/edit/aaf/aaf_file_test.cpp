// The container and the property layer on parts of real files whose bytes are known.
#include "edit/aaf/aaf_file.h"

#include "tests/support/testdata.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>

#include <string>

namespace platewise::edit::aaf {
namespace {

// Walks a path of child names from the root.
CompoundFile::EntryId entry_at(const CompoundFile& file, std::initializer_list<std::u16string> path)
{
    // Each name is looked up among the children of the entry reached so far. The first missing
    // name throws std::runtime_error carrying that name in UTF-8, so a broken path fails with the
    // name instead of on an empty optional.
    CompoundFile::EntryId at = CompoundFile::root_entry;
    for (const auto& name : path) {
        const auto next = file.child(at, name);
        if (!next) {
            throw std::runtime_error("missing " + utf16_to_utf8(name));
        }
        at = *next;
    }
    return at;
}

// The two samples use 512- and 4096-byte sectors. In each, the root entry carries the root class
// ID, and looking up "Header-2" is case-exact.
TEST(AafContainer, ReadsBothSectorSizes)
{
    PW_REQUIRE_TESTDATA();
    struct Case
    {
        const char* file;
        std::uint32_t sector_size;
    };
    const Case cases[] = {{"2997fps-DFTC.aaf", 512}, {"one_clip.aaf", 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CompoundFile file(testdata / "aaf" / c.file);
        EXPECT_EQ(file.sector_size(), c.sector_size);
        EXPECT_EQ(file.class_id(CompoundFile::root_entry), class_ids::root);
        EXPECT_TRUE(file.child(CompoundFile::root_entry, u"Header-2").has_value());
        EXPECT_FALSE(file.child(CompoundFile::root_entry, u"header-2").has_value()); // exact case
    }
}

// libgsf, an independent reader of the same container, must see the same tree and bytes.
void compare_with_libgsf(const CompoundFile& ours,
                         CompoundFile::EntryId storage,
                         GsfInfile* gsf,
                         int& streams)
{
    // Walks one storage. libgsf's child count must equal ours, and each libgsf child is matched to
    // our entry by name. libgsf names are UTF-8, so our UTF-16 names are converted to find the
    // match, and its UTF-16 form is used for the lookup.
    const int count = gsf_infile_num_children(gsf);
    ASSERT_EQ(static_cast<std::size_t>(count), ours.children(storage).size()) << ours.path(storage);
    for (int i = 0; i < count; ++i) {
        const std::string name = gsf_infile_name_by_index(gsf, i);
        GsfInput* child = gsf_infile_child_by_index(gsf, i);
        std::u16string name16;
        for (const auto id : ours.children(storage)) {
            if (utf16_to_utf8(ours.name(id)) == name) {
                name16 = ours.name(id);
            }
        }
        const auto entry = ours.child(storage, name16);
        ASSERT_TRUE(entry.has_value()) << name;
        // The walk recurses only when libgsf gives the child a count of zero or more and ours is a
        // storage. Otherwise ours must be a stream holding the same bytes.
        if (gsf_infile_num_children(GSF_INFILE(child)) >= 0 && ours.is_storage(*entry)) {
            compare_with_libgsf(ours, *entry, GSF_INFILE(child), streams);
        } else {
            ASSERT_TRUE(ours.is_stream(*entry)) << name;
            // The stream is read whole into a buffer of libgsf's size. An empty stream skips the
            // read and compares against an empty vector.
            std::vector<std::uint8_t> expected(static_cast<std::size_t>(gsf_input_size(child)));
            if (!expected.empty()) {
                gsf_input_read(child, expected.size(), expected.data());
            }
            EXPECT_EQ(ours.read_stream(*entry), expected) << ours.path(*entry);
            // streams is passed by reference through the recursion, so the caller gets the total
            // of streams compared at every depth.
            ++streams;
        }
        // The child obtained from gsf_infile_child_by_index is released here after each
        // comparison.
        g_object_unref(child);
    }
}

TEST(AafContainer, AgreesWithLibgsfOnEveryStream)
{
    PW_REQUIRE_TESTDATA();
    // libgsf is initialised before any input is opened.
    gsf_init();
    for (const char* name : {"2997fps-DFTC.aaf", "one_clip.aaf"}) {
        SCOPED_TRACE(name);
        const auto path = testdata / "aaf" / name;
        GsfInput* input = gsf_input_stdio_new(path.c_str(), nullptr);
        ASSERT_NE(input, nullptr);
        GsfInfile* root = gsf_infile_msole_new(input, nullptr);
        ASSERT_NE(root, nullptr);
        const CompoundFile ours(path);
        int streams = 0;
        compare_with_libgsf(ours, CompoundFile::root_entry, root, streams);
        // Requiring more than 100 streams keeps the test from passing on a walk that compared
        // little or nothing.
        EXPECT_GT(streams, 100);
        // root is released before the input it was built on.
        g_object_unref(root);
        g_object_unref(input);
    }
}

// The picture slot of 2997fps-DFTC.aaf, byte for byte as written by its exporter.
TEST(AafProperties, ReadsEachStoredForm)
{
    PW_REQUIRE_TESTDATA();
    const AafFile file(testdata / "aaf" / "2997fps-DFTC.aaf");
    // The path steps through Header-2 and Content-3b03 to the Mobs-1901 element with local key 3
    // and its Slots-4403 element with local key 0. entry_at throws if any step is missing.
    const AafObject slot(file, entry_at(file.container(), {u"Header-2", u"Content-3b03",
                                                           u"Mobs-1901{3}", u"Slots-4403{0}"}));
    EXPECT_EQ(slot.class_id(), class_ids::timeline_mob_slot);
    EXPECT_EQ(file.class_name(slot.class_id()), "TimelineMobSlot");

    // Entries keep the file's order, which is not pid order.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> entries;
    // properties() keeps the order in which the entries are stored in the file; the expected list
    // has 0x4B02 before 0x4B01.
    for (const auto& p : slot.properties()) {
        entries.emplace_back(p.pid, p.form);
    }
    EXPECT_EQ(entries,
              (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x4B02, forms::data},
                                                                    {0x4B01, forms::data},
                                                                    {0x4803, forms::strong_ref},
                                                                    {0x4804, forms::data},
                                                                    {0x4801, forms::data},
                                                                    {0x4802, forms::data}}));
    // The typed getters return an optional, so a missing property such as usage_code gives
    // std::nullopt. A present property read with the wrong type or form throws Error instead.
    EXPECT_EQ(slot.int64(pids::timeline_origin), 0);
    const auto rate = slot.rational(pids::timeline_edit_rate);
    ASSERT_TRUE(rate.has_value());
    EXPECT_EQ(rate->numerator, 30000);
    EXPECT_EQ(rate->denominator, 1001);
    EXPECT_EQ(slot.uint32(pids::slot_id), 1u);
    EXPECT_EQ(slot.string(0x4802), ""); // just the NUL
    EXPECT_EQ(slot.reference_name(pids::slot_segment), u"Segment-4803");
    EXPECT_FALSE(slot.has(pids::usage_code));
    EXPECT_EQ(slot.int64(pids::usage_code), std::nullopt);
    // Asking for the wrong type or form is an error, not a wrong value.
    EXPECT_THROW(slot.uint16(pids::slot_id), Error);
    EXPECT_THROW(slot.strong_ref(pids::slot_id), Error);

    // strong_ref follows the named reference to the child object. is_a walks the class hierarchy,
    // so this NestedScope counts as a Segment and a Component but not as a Sequence.
    const auto scope = slot.strong_ref(pids::slot_segment);
    ASSERT_TRUE(scope.has_value());
    EXPECT_EQ(scope->class_id(), class_ids::nested_scope);
    EXPECT_TRUE(file.is_a(*scope, class_ids::segment));
    EXPECT_TRUE(file.is_a(*scope, class_ids::component));
    EXPECT_FALSE(file.is_a(*scope, class_ids::sequence));
    EXPECT_EQ(scope->int64(pids::length), 2989);

    // The vector's index names one element, local key 0.
    const ReferenceIndex index = file.reference_index(*scope, pids::nested_scope_slots);
    // Element names are formed from base_name plus the element's local key in braces, here
    // "Slots-c01{0}".
    EXPECT_EQ(index.base_name, u"Slots-c01");
    ASSERT_EQ(index.elements.size(), 1u);
    EXPECT_EQ(index.element_name(0), u"Slots-c01{0}");
    const auto layers = scope->strong_ref_list(pids::nested_scope_slots);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].class_id(), class_ids::sequence);

    // The weak reference: tag 2 of this file's table, keyed by the picture definition's AUID.
    const auto reference = scope->weak_ref(pids::data_definition);
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(reference->tag, 2);
    EXPECT_EQ(reference->key_pid, 0x1B01);
    EXPECT_EQ(reference->key, std::vector<std::uint8_t>(data_definitions::picture.begin(),
                                                        data_definitions::picture.end()));
    const AafObject definition = file.resolve(*reference);
    EXPECT_EQ(definition.path(), "Header-2/Dictionary-3b04/DataDefinitions-2605{0}");
    EXPECT_EQ(definition.string(pids::definition_name), "DataDef_Picture");
    EXPECT_EQ(definition.string(0x1B03), "Picture data");
    EXPECT_EQ(file.media_kind(*scope), "Picture");
}

TEST(AafProperties, ListsMobsInIndexOrder)
{
    PW_REQUIRE_TESTDATA();
    const AafFile file(testdata / "aaf" / "one_clip.aaf");
    const AafObject content = file.content_storage();
    const ReferenceIndex index = file.reference_index(content, pids::mobs);
    EXPECT_EQ(index.key_pid, pids::mob_id);
    // mobs() must follow the order of the index elements: each mob's MobID equals the key at its
    // place, and mob(id) leads back to the same storage.
    const auto mobs = file.mobs();
    ASSERT_EQ(mobs.size(), index.elements.size());
    bool keys_scrambled = false;
    for (std::size_t i = 0; i < mobs.size(); ++i) {
        SCOPED_TRACE(i);
        // Each listed mob is the one whose MobID is the index's key at that place.
        const auto id = mobs[i].mob_id(pids::mob_id);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(std::vector<std::uint8_t>(id->begin(), id->end()), index.elements[i].key);
        EXPECT_EQ(file.mob(*id)->storage(), mobs[i].storage());
        // Records whether any local key is smaller than the one before it. The final check
        // requires this, so the sample really tells index order from local-key order.
        keys_scrambled |= i > 0 && index.elements[i].local_key < index.elements[i - 1].local_key;
    }
    EXPECT_TRUE(keys_scrambled) << "this sample should show that local-key order is not used";
    EXPECT_EQ(file.mob(MobId{}), std::nullopt);
    EXPECT_EQ(file.top_level_compositions().size(), 1u);
}

TEST(AafMetaDictionary, ResolvesClassesAndDynamicPidsByName)
{
    PW_REQUIRE_TESTDATA();
    struct Case
    {
        const char* file;
        std::uint16_t attribute_list_pid;
    };
    // The same extension property has a different pid in each file.
    const Case cases[] = {
        {"one_clip.aaf", 0xffca}, {"essence_group.aaf", 0xffcb}, {"simple.aaf", 0xffcc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const AafFile file(testdata / "aaf" / c.file);
        EXPECT_EQ(file.class_name(class_ids::sequence), "Sequence");
        EXPECT_TRUE(file.is_a(class_ids::source_clip, class_ids::source_reference));
        EXPECT_TRUE(file.is_a(class_ids::timecode_stream_12m, class_ids::segment));
        EXPECT_TRUE(file.class_name_contains(class_ids::timecode_stream_12m, "Timecode"));
        EXPECT_FALSE(file.class_name_contains(class_ids::edge_code, "Timecode"));
        // Class names, inheritance and property pids come from each file's own meta-dictionary.
        // property_pid searches the class and its ancestors, so "Length" is found through
        // Component, and an unknown name gives std::nullopt.
        EXPECT_EQ(file.property_pid(class_ids::sequence, "Components"), pids::components);
        // Inherited from Component.
        EXPECT_EQ(file.property_pid(class_ids::sequence, "Length"), pids::length);
        EXPECT_EQ(file.property_pid(class_ids::sequence, "ComponentAttributeList"),
                  c.attribute_list_pid);
        EXPECT_EQ(file.property_pid(class_ids::sequence, "NoSuchProperty"), std::nullopt);
    }
}

TEST(AafMediaKind, ReportsLegacyPictureAsPicture)
{
    PW_REQUIRE_TESTDATA();
    // Media Composer 21.12, 512-byte sectors: its picture track is on the legacy definition.
    const AafFile file(testdata / "aaf" / "bad_marker_track_from_avid.aaf");
    // Every slot of the first top-level composition is listed. "(no segment)" marks a slot without
    // a segment and "(none)" a segment without a media kind, so only the presence of "Picture" is
    // asserted.
    const auto compositions = file.top_level_compositions();
    ASSERT_FALSE(compositions.empty());
    std::vector<std::string> kinds;
    for (const AafObject& slot : compositions.front().strong_ref_list(pids::mob_slots)) {
        const auto segment = slot.strong_ref(pids::slot_segment);
        kinds.push_back(segment ? file.media_kind(*segment).value_or("(none)") : "(no segment)");
    }
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "Picture"), kinds.end());
}

} // namespace
} // namespace platewise::edit::aaf
