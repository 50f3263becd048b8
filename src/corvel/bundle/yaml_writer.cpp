#include "corvel/bundle/yaml_writer.hpp"

#include <yaml.h>

#include "corvel/bundle/yaml_reader.hpp"
#include "hostlib/common/json_encoder.hpp"

namespace corvel::bundle {
namespace {

// The text written so far, up to a bound.
struct Output {
  std::string text;
  std::size_t maxBytes = 0;
  bool over = false;
};

// Answering 0 stops the emitter: a deeply nested tree indents every line
// below it, so its text can be far larger than the tree.
int AppendOutput(void* data, unsigned char* buffer, size_t size) {
  auto& output = *static_cast<Output*>(data);
  if (size > output.maxBytes - output.text.size()) {
    output.over = true;
    return 0;
  }
  output.text.append(reinterpret_cast<const char*>(buffer), size);
  return 1;
}

yaml_char_t* Chars(const std::string& text) {
  return reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.c_str()));
}

class Emitter {
 public:
  explicit Emitter(std::size_t maxBytes) {
    output_.maxBytes = maxBytes;
    ready_ = yaml_emitter_initialize(&emitter_) != 0;
    if (!ready_) return;
    yaml_emitter_set_output(&emitter_, AppendOutput, &output_);
    yaml_emitter_set_unicode(&emitter_, 1);
    yaml_emitter_set_indent(&emitter_, 2);
    yaml_emitter_set_width(&emitter_, -1);  // long lines stay whole
  }
  ~Emitter() {
    if (ready_) yaml_emitter_delete(&emitter_);
  }
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  vantle::Result<std::optional<std::string>> Document(const Tree& tree) {
    if (!ready_) return vantle::Fail("cannot start the YAML emitter");
    yaml_event_t event;
    yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
    if (!Emit(event)) return Failure();
    yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
    if (!Emit(event) || !Node(tree)) return Failure();
    yaml_document_end_event_initialize(&event, 1);
    if (!Emit(event)) return Failure();
    yaml_stream_end_event_initialize(&event);
    if (!Emit(event) || yaml_emitter_flush(&emitter_) == 0) return Failure();
    return std::optional<std::string>(std::move(output_.text));
  }

 private:
  bool Emit(yaml_event_t& event) { return yaml_emitter_emit(&emitter_, &event) != 0; }

  vantle::Result<std::optional<std::string>> Failure() const {
    if (output_.over) return std::optional<std::string>();
    return vantle::Fail(std::string("cannot write YAML: ") +
                        (emitter_.problem != nullptr ? emitter_.problem : "emitter error"));
  }

  bool Scalar(const std::string& text, yaml_scalar_style_t style) {
    yaml_event_t event;
    if (yaml_scalar_event_initialize(&event, nullptr, nullptr, Chars(text), static_cast<int>(text.size()), 1, 1,
                                     style) == 0) {
      return false;
    }
    return Emit(event);
  }

  bool String(const std::string& text) {
    yaml_scalar_style_t style = YAML_ANY_SCALAR_STYLE;
    if (text.find('\n') != std::string::npos) {
      style = YAML_LITERAL_SCALAR_STYLE;  // the emitter falls back to quotes where a block cannot hold the text
    } else if (PlainScalarIsTyped(text)) {
      style = YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    }
    return Scalar(text, style);
  }

  bool Node(const Tree& node) {
    yaml_event_t event;
    switch (node.type()) {
      case Tree::value_t::object:
        yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE);
        if (!Emit(event)) return false;
        for (const auto& [key, value] : node.items()) {
          if (!String(key) || !Node(value)) return false;
        }
        yaml_mapping_end_event_initialize(&event);
        return Emit(event);
      case Tree::value_t::array:
        yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
        if (!Emit(event)) return false;
        for (const auto& value : node) {
          if (!Node(value)) return false;
        }
        yaml_sequence_end_event_initialize(&event);
        return Emit(event);
      case Tree::value_t::string:
        return String(node.get_ref<const std::string&>());
      case Tree::value_t::null:
        return Scalar("null", YAML_PLAIN_SCALAR_STYLE);
      case Tree::value_t::boolean:
        return Scalar(node.get<bool>() ? "true" : "false", YAML_PLAIN_SCALAR_STYLE);
      default:
        return Scalar(vantle::json::Encode(node), YAML_PLAIN_SCALAR_STYLE);
    }
  }

  yaml_emitter_t emitter_{};
  Output output_;
  bool ready_ = false;
};

}  // namespace

vantle::Result<std::optional<std::string>> WriteYaml(const Tree& tree, std::size_t maxBytes) {
  return Emitter(maxBytes).Document(tree);
}

}  // namespace corvel::bundle
