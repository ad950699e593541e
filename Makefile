# The front door. `make play` runs the game, `make test` runs every test.
JOBS ?= $(shell nproc)
CTEST := ctest --output-on-failure -j $(JOBS)

.PHONY: deps play test sanitize bench fuzz format clean web serve-web test-web

deps:
	@bash scripts/install-deps.sh

# Pattern rules are skipped for .PHONY targets, so the configure steps are spelled out.
CONFIGURE = @cmake --preset $(1) >/dev/null
configure-default: deps
	$(call CONFIGURE,default)
configure-asan: deps
	$(call CONFIGURE,asan)
configure-tsan: deps
	$(call CONFIGURE,tsan)
.PHONY: configure-default configure-asan configure-tsan

play: configure-default
	@cmake --build build/default --target squish
	@build/default/app/squish play $(ARGS)

test: configure-default
	@cmake --build build/default
	@cd build/default && $(CTEST)

sanitize: configure-asan configure-tsan
	@cmake --build build/asan
	@cd build/asan && ASAN_OPTIONS=detect_leaks=0 $(CTEST)
	@cmake --build build/tsan --target tsan_tests
	@cd build/tsan && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -L tsan

bench: configure-default
	@cmake --build build/default --target benchmarks
	@cmake --build build/default --target run-benchmarks

# Each fuzz target for FUZZ_SECONDS (default 60), then the deformer soak for as long.
fuzz: deps
	@bash scripts/fuzz.sh

# The game as a web page in build/web (docs/web.md); serve-web shows it on 127.0.0.1.
WEB_PORT ?= 8080
web:
	@bash scripts/install-web-deps.sh
	$(call CONFIGURE,web)
	@cmake --build --preset web

serve-web: web
	@echo "Squish on http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops)"
	@cd build/web && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The web game in headless Chromium as a 540x960 touch phone (tests/web/run.mjs); the steps'
# screenshots go to build/web-test/.
test-web: web
	@node tests/web/run.mjs --game build/web --out build/web-test

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
