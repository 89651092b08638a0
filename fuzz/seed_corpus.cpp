// SPDX-License-Identifier: MIT
// Writes the fuzzers' seed corpora from a compiled .res: the whole file for the walk, and each
// resource's data for the decoder of its type, one file each.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/module.h"

namespace {

const char* corpusOf(std::uint16_t type) {
    switch (static_cast<resources::ResourceType>(type)) {
        case resources::ResourceType::Icon:
            return "icon_image";
        case resources::ResourceType::Dialog:
            return "dialog_template";
        case resources::ResourceType::String:
            return "string_block";
        case resources::ResourceType::GroupIcon:
            return "icon_group";
        case resources::ResourceType::Version:
            return "version_info";
    }
    return nullptr;
}

void write(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE.res CORPUS_DIR\n", argv[0]);
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot open ") + argv[1]);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
        const resources::Decoded<resources::Module> opened = resources::Module::open(file);
        if (!opened) throw std::runtime_error(opened.failure().words);
        const resources::Module& module = *opened;
        const std::filesystem::path out = argv[2];
        write(out / "res_module" / "quorin.res", file.data(), file.size());
        std::size_t written = 1;
        for (const resources::ResourceEntry& entry : module.entries()) {
            const char* corpus = entry.type.ordinal ? corpusOf(*entry.type.ordinal) : nullptr;
            if (corpus == nullptr || !entry.name.ordinal) continue;
            const std::string name =
                std::string(corpus) + "-" + std::to_string(*entry.name.ordinal);
            write(out / corpus / name, entry.data.data(), entry.data.size());
            ++written;
        }
        std::printf("seed corpus: %zu files from %s in %s\n", written, argv[1], argv[2]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz-seed-corpus: %s\n", error.what());
        return 1;
    }
}
