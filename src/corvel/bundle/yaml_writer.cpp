#include "corvel/bundle/yaml_writer.hpp"

#include <yaml.h>

#include <string_view>
#include <vector>

#include "corvel/bundle/yaml_reader.hpp"
#include "hostlib/common/json_encoder.hpp"

namespace corvel::bundle {
namespace {

// The text written so far, up to a bound. Its storage is reserved for the
// bound at once: the system gives a page of it only when it is written to, and
// a string grown as it goes would hold its old and new storage at once each
// time it grows, up to twice the document.
class Output {
 public:
  explicit Output(std::size_t maxBytes) : maxBytes_(maxBytes) { text_.reserve(maxBytes); }

  // Answering false stops the emitter: a deeply nested tree indents every
  // line below it, so its text can be far larger than the tree.
  bool Append(std::string_view text) {
    if (text.size() > maxBytes_ - text_.size()) {
      over_ = true;
      return false;
    }
    text_.append(text);
    return true;
  }
  bool over() const { return over_; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  std::size_t maxBytes_;
  bool over_ = false;
};

int AppendOutput(void* data, unsigned char* buffer, size_t size) {
  return static_cast<Output*>(data)->Append({reinterpret_cast<const char*>(buffer), size}) ? 1 : 0;
}

// libyaml asserts on a null value even when its length is 0, and an empty
// view (an empty key, `description: ""`) may hold one.
yaml_char_t* Chars(std::string_view text) {
  static char empty[] = "";
  return reinterpret_cast<yaml_char_t*>(text.data() != nullptr ? const_cast<char*>(text.data()) : empty);
}

class Emitter : public TreeSink {
 public:
  Emitter(std::size_t maxBytes, const TextStore& text) : text_(text), output_(maxBytes) {
    ready_ = yaml_emitter_initialize(&emitter_) != 0;
    if (!ready_) return;
    yaml_emitter_set_output(&emitter_, AppendOutput, &output_);
    yaml_emitter_set_unicode(&emitter_, 1);
    yaml_emitter_set_indent(&emitter_, 2);
    yaml_emitter_set_width(&emitter_, -1);  // long lines stay whole
  }
  ~Emitter() override {
    if (ready_) yaml_emitter_delete(&emitter_);
  }
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  vantle::Result<std::optional<std::string>> Document(const BundledTree& tree) {
    if (!ready_) return vantle::Fail("cannot start the YAML emitter");
    yaml_event_t event;
    yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
    if (!Emit(event)) return Failure();
    yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
    if (!Emit(event) || !tree.Send(*this)) return Failure();
    yaml_document_end_event_initialize(&event, 1);
    if (!Emit(event)) return Failure();
    yaml_stream_end_event_initialize(&event);
    if (!Emit(event) || yaml_emitter_flush(&emitter_) == 0) return Failure();
    return std::optional<std::string>(output_.Take());
  }

 private:
  bool Emit(yaml_event_t& event) { return yaml_emitter_emit(&emitter_, &event) != 0; }

  vantle::Result<std::optional<std::string>> Failure() const {
    if (output_.over()) return std::optional<std::string>();
    return vantle::Fail(std::string("cannot write YAML: ") +
                        (emitter_.problem != nullptr ? emitter_.problem : "emitter error"));
  }

  bool Scalar(std::string_view text, yaml_scalar_style_t style) {
    yaml_event_t event;
    if (yaml_scalar_event_initialize(&event, nullptr, nullptr, Chars(text), static_cast<int>(text.size()), 1, 1,
                                     style) == 0) {
      return false;
    }
    return Emit(event);
  }

  bool String(std::string_view text) {
    yaml_scalar_style_t style = YAML_ANY_SCALAR_STYLE;
    if (text.find('\n') != std::string_view::npos) {
      style = YAML_LITERAL_SCALAR_STYLE;  // the emitter falls back to quotes where a block cannot hold the text
    } else if (PlainScalarIsTyped(text)) {
      style = YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    }
    return Scalar(text, style);
  }

 public:
  bool StartMapping() override {
    yaml_event_t event;
    yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE);
    return Emit(event);
  }
  bool EndMapping() override {
    yaml_event_t event;
    yaml_mapping_end_event_initialize(&event);
    return Emit(event);
  }
  bool StartSequence() override {
    yaml_event_t event;
    yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
    return Emit(event);
  }
  bool EndSequence() override {
    yaml_event_t event;
    yaml_sequence_end_event_initialize(&event);
    return Emit(event);
  }
  bool Key(std::string_view key) override { return String(key); }
  bool Scalar(const Node& node) override {
    switch (node.type) {
      case NodeType::String: return String(text_.Get(node.Ref()));
      case NodeType::Null: return Scalar("null", YAML_PLAIN_SCALAR_STYLE);
      case NodeType::True: return Scalar("true", YAML_PLAIN_SCALAR_STYLE);
      case NodeType::False: return Scalar("false", YAML_PLAIN_SCALAR_STYLE);
      case NodeType::ExactNumber: return Scalar(text_.Get(node.Ref()), YAML_PLAIN_SCALAR_STYLE);
      default: return Scalar(vantle::json::Encode(ScalarToOrdered(node, text_)), YAML_PLAIN_SCALAR_STYLE);
    }
  }

 private:
  const TextStore& text_;
  yaml_emitter_t emitter_{};
  Output output_;
  bool ready_ = false;
};

}  // namespace

vantle::Result<std::optional<std::string>> WriteYaml(const BundledTree& tree, std::size_t maxBytes) {
  return Emitter(maxBytes, tree.text()).Document(tree);
}

}  // namespace corvel::bundle
